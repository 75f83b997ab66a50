// One whole recording on an X server of the test's own (nothing else draws there or moves its
// pointer) and the tests' sound server: a test window that changes colour while the pointer moves,
// the sine source as microphone, the null sink's monitor as system audio and the test-pattern
// camera, read back with FFmpeg's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "capture/CaptureEngine.h"
#include "capture/RecoveryStore.h"
#include "capture/SystemCaptureEnvironment.h"
#include "core/Util/AtomicFile.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/MovieProbe.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/SyntheticMedia.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kSeconds = 3;
constexpr int kFPS = 30;

TEST(CaptureEngineXvfbTest, RecordsTheScreenMicrophoneCameraAndEventsIntoOneFolder) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::PrivateXServer server(1920, 1080);
  ASSERT_TRUE(server.ready()) << server.error();
  testing::TestXClient x(server.display());
  auto desktop = openX11Desktop(server.display());
  ASSERT_TRUE(desktop) << desktop.error().message();
  const auto displays = (*desktop)->displays();
  ASSERT_TRUE(displays && !displays->empty());
  auto grabber = makeX11ScreenGrabber(server.display());
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  const fs::path folder = testing::makeTestFolder("capture-engine-xvfb");

  MediaRecorder::Platform media = MediaRecorder::systemPlatform();
  media.cameras = std::make_shared<TestPatternCameraDevices>();
  auto environment = systemCaptureEnvironment(**desktop, mainQueue, *grabber, memoryPressure, media);
  // A checkpoint within the short take.
  environment.checkpointInterval = 1s;
  CaptureEngine engine(folder, std::move(environment));
  std::vector<CaptureEngineError> errors;
  engine.onError = [&](const CaptureEngineError& error) { errors.push_back(error); };

  const xcb_window_t window =
      x.createWindow({.netTitle = "Capture engine test", .x = 100, .y = 100, .width = 600, .height = 400});
  x.movePointer(200, 200);

  CaptureConfiguration c;
  c.target = CaptureTarget::display(displays->front().id);
  c.fps = kFPS;
  c.maxDimension = 960;
  c.capturesMicrophone = true;
  c.microphoneDeviceID = "vsine";
  c.capturesSystemAudio = true;
  c.capturesCamera = true;
  c.cameraDeviceID = TestPatternCamera::kUniqueID;
  c.recordsMetadata = true;
  // The movies are measured against the time the engine really had: on a busy machine starting and
  // stopping take a while themselves.
  using Steady = std::chrono::steady_clock;
  const auto startCalled = Steady::now();
  auto started = engine.start(c);
  const double startTook = std::chrono::duration<double>(Steady::now() - startCalled).count();
  ASSERT_TRUE(started) << started.error().message();
  const fs::path recording = *engine.recordingFolder();
  EXPECT_TRUE(fs::exists(recording / RecoveryStore::kMarkerFileName));

  // The window changes colour and the pointer crosses it ten times a second.
  const auto begin = std::chrono::steady_clock::now();
  for (int step = 0; std::chrono::steady_clock::now() - begin < std::chrono::duration<double>(kSeconds);
       ++step) {
    const std::uint32_t colour = (step % 2) ? 0x00ff4020u : 0x002040ffu;
    xcb_change_window_attributes(x.get(), window, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(x.get(), 0, window, 0, 0, 0, 0);
    x.movePointer(static_cast<std::int16_t>(150 + (step * 37) % 500),
                  static_cast<std::int16_t>(150 + (step * 23) % 300));
    mainQueue.runUntil([] { return false; }, 100ms);
  }
  const auto stopCalled = Steady::now();
  auto result = engine.stop();
  const auto stopReturned = Steady::now();
  ASSERT_TRUE(result) << result.error().message();
  const double recorded = std::chrono::duration<double>(stopCalled - begin).count();
  const double engineRan = std::chrono::duration<double>(stopReturned - startCalled).count();
  x.destroyWindow(window);
  EXPECT_TRUE(errors.empty()) << errors.front().message();
  EXPECT_EQ(engine.state(), CaptureState::idle());

  // The screen movie: about three seconds at the frame rate and the capture size.
  EXPECT_EQ(result->videoURL, recording / "recording.mov");
  EXPECT_EQ(result->captureSize, (Size2{960, 540}));
  EXPECT_GT(result->duration, recorded - 0.4);
  EXPECT_LT(result->duration, engineRan + 0.1);
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->width, 960);
  EXPECT_EQ(movie->video()->height, 540);
  EXPECT_NEAR(movie->duration, result->duration, 0.2);
  // No two frames share a time, and there are never more than the rate allows. How many of them
  // are grabbed depends on the machine: a busy one has no time for some slots, which the health
  // counts as dropped, so that together they account for every interval of the movie.
  auto times = testing::packetTimes(result->videoURL, "v");
  std::sort(times.begin(), times.end());
  ASSERT_GE(times.size(), 2u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << i;
  const double rate = static_cast<double>(movie->video()->packets) / movie->duration;
  EXPECT_LT(rate, kFPS * 1.3) << result->metadata.health.summary();
  const CaptureHealth& health = result->metadata.health;
  EXPECT_GT(health.framesWritten + health.droppedFrames, static_cast<std::int64_t>(kFPS * (result->duration - 1)))
      << health.summary();
  // Each frame written is one packet of the joined movie.
  EXPECT_EQ(health.framesWritten, movie->video()->packets);
  EXPECT_FALSE(health.captureLost);
  EXPECT_EQ(health.microphoneLost, false);
  EXPECT_EQ(health.cameraLost, false);
  EXPECT_EQ(health.keyboardCaptured, true);

  // The microphone: the sine source, as long as the take.
  ASSERT_TRUE(result->microphoneURL);
  const auto microphone = testing::probeMovie(*result->microphoneURL);
  ASSERT_TRUE(microphone && microphone->audio());
  EXPECT_GT(microphone->duration, recorded - 0.4);
  EXPECT_LT(microphone->duration, engineRan + 0.2);
  EXPECT_GT(testing::peakLevel(*result->microphoneURL, 0.2, 1.2).value_or(0), 0.1);
  // It records from before the first frame is taken, the project cutting what came earlier, and no
  // earlier than its start: its first sample is where it was heard.
  ASSERT_TRUE(result->microphoneOffset);
  EXPECT_LE(*result->microphoneOffset, 0.1);
  EXPECT_GT(*result->microphoneOffset, -startTook - 0.1);

  // System audio, in the screen movie beside its frames, from the first to the last.
  auto sound = testing::packetTimes(result->videoURL, "a");
  std::sort(sound.begin(), sound.end());
  ASSERT_FALSE(sound.empty()) << "no system audio";
  EXPECT_LT(sound.front(), 0.1);
  EXPECT_GT(sound.back(), result->duration - 0.3);

  // The test-pattern camera.
  ASSERT_TRUE(result->cameraURL);
  EXPECT_EQ(*result->cameraURL, recording / "camera.mov");
  const auto camera = testing::probeMovie(*result->cameraURL);
  ASSERT_TRUE(camera && camera->video());
  EXPECT_GT(camera->duration, recorded - 0.6);
  EXPECT_LT(camera->duration, engineRan + 0.1);
  ASSERT_TRUE(result->cameraOffset);

  // Events: the pointer moved across the window, in unit positions of the display.
  // Sampled at 60 Hz; a busy machine skips the ticks it had no time for, but not most of them.
  EXPECT_GT(static_cast<double>(result->metadata.cursorSamples.size()), 10 * recorded);
  bool moved = false;
  for (const auto& sample : result->metadata.cursorSamples) {
    EXPECT_GE(sample.position.x, 0);
    EXPECT_LE(sample.position.x, 1);
    moved = moved || std::abs(sample.position.x - result->metadata.cursorSamples[0].position.x) > 0.05;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(result->metadata.captureSize, (Size2{960, 540}));

  // The last checkpoint holds the events up to its moment.
  const auto checkpoint = AtomicFile::read(recording / RecoveryStore::kMetadataFileName);
  ASSERT_TRUE(checkpoint);
  const auto events = decodeJSON<RecordingMetadata>(*checkpoint);
  ASSERT_TRUE(events) << events.error().message();
  EXPECT_FALSE(events->cursorSamples.empty());
  EXPECT_GT(events->duration, 0.5);
  EXPECT_LE(events->duration, result->duration);

  // The marker stays, with the segments and manifest beside the movie, until the caller has built
  // what it needs: till then the recording is still offered.
  EXPECT_TRUE(fs::exists(recording / "segment-000.mov"));
  EXPECT_EQ(RecoveryStore::findRecoverable(folder).size(), 1u);
  ASSERT_TRUE(RecoveryStore::markComplete(recording));
  EXPECT_TRUE(RecoveryStore::findRecoverable(folder).empty());
  fs::remove_all(folder);
}

// A screen of the test's own, 640 × 480 (an X server nothing else draws on), and what an engine
// records it through.
class CaptureEngineOwnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    auto opened = openX11Desktop(server.display());
    ASSERT_TRUE(opened) << opened.error().message();
    desktop = std::move(*opened);
    const auto displays = desktop->displays();
    ASSERT_TRUE(displays && !displays->empty());
    display = displays->front().id;
    grabber = makeX11ScreenGrabber(server.display());
  }

  CaptureEngine::Environment environment(MediaRecorder::Platform media = MediaRecorder::systemPlatform(),
                                         std::optional<std::string> soundServer = std::nullopt) {
    return systemCaptureEnvironment(*desktop, mainQueue, *grabber, memoryPressure, std::move(media),
                                    std::move(soundServer));
  }

  testing::PrivateXServer server{640, 480};
  std::unique_ptr<Desktop> desktop;
  std::uint32_t display = 0;
  std::unique_ptr<ScreenGrabber> grabber;
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
};

// Without a sound server the take still records its picture; the missing system audio is told
// once, at its start, as a fault of the running recording.
TEST_F(CaptureEngineOwnScreen, WithoutASoundServerRecordsThePictureAndTellsTheSystemAudioUnavailableOnce) {
  const fs::path folder = testing::makeTestFolder("capture-engine-no-sound");
  const std::string nowhere = "unix:" + (folder / "no-sound-server").string();
  CaptureEngine engine(folder, environment(MediaRecorder::systemPlatform(), nowhere));
  std::vector<RecordingFault> faults;
  engine.onFault = [&](const RecordingFault& fault) { faults.push_back(fault); };

  CaptureConfiguration c;
  c.target = CaptureTarget::display(display);
  c.fps = kFPS;
  c.capturesSystemAudio = true;
  auto started = engine.start(c);
  ASSERT_TRUE(started) << started.error().message();
  mainQueue.runUntil([] { return false; }, 1s);
  auto result = engine.stop();
  ASSERT_TRUE(result) << result.error().message();

  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].kind, RecordingFault::Kind::systemAudioUnavailable);
  EXPECT_FALSE(faults[0].endsRecording());
  EXPECT_LT(faults[0].at, 0.5);
  EXPECT_FALSE(result->metadata.health.captureLost);
  // Never started is not interrupted: the health does not say it recovered.
  EXPECT_EQ(result->metadata.health.interruptions, 0);
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_GT(movie->video()->packets, 0);
  EXPECT_TRUE(testing::packetTimes(result->videoURL, "a").empty());
  fs::remove_all(folder);
}

// The pictures of a movie, each frame reduced to a coarse grey thumbnail (what a lossy encoder
// keeps of a solid window), in presentation order.
std::vector<std::string> framePictures(const fs::path& movie) {
  constexpr int kWidth = 32, kHeight = 18;
  const std::string raw = testing::runCommand("ffmpeg -v error -i " + testing::quoted(movie) +
                                              " -map 0:v -vf scale=32:18,format=gray -fps_mode passthrough"
                                              " -f rawvideo - 2>/dev/null");
  std::vector<std::string> pictures;
  for (std::size_t at = 0; at + kWidth * kHeight <= raw.size(); at += kWidth * kHeight) {
    std::string picture = raw.substr(at, kWidth * kHeight);
    for (char& c : picture) c = static_cast<char>(static_cast<unsigned char>(c) >> 5);
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The health's counts are those of the movie written: every frame written is one frame of the movie,
// a repeat is a frame that shows the picture before it again, and what changed is what is left.
TEST_F(CaptureEngineOwnScreen, TheHealthCountsTheFramesOfTheMovieAndItsRepeatsAsThePicturesShow) {
  testing::TestXClient x(server.display());
  const fs::path folder = testing::makeTestFolder("capture-engine-counts");
  CaptureEngine engine(folder, environment());
  const xcb_window_t window =
      x.createWindow({.netTitle = "Counts test", .x = 0, .y = 0, .width = 640, .height = 480});
  CaptureConfiguration c;
  c.target = CaptureTarget::display(display);
  c.fps = kFPS;
  auto started = engine.start(c);
  ASSERT_TRUE(started) << started.error().message();
  // A still screen between changes of the whole picture, a pause in the middle.
  const std::uint32_t colours[] = {0x00ffffffu, 0x00000000u, 0x00808080u};
  for (int step = 0; step < 8; ++step) {
    xcb_change_window_attributes(x.get(), window, XCB_CW_BACK_PIXEL, &colours[step % 3]);
    xcb_clear_area(x.get(), 0, window, 0, 0, 0, 0);
    x.sync();
    mainQueue.runUntil([] { return false; }, 400ms);
    if (step == 3) {
      engine.pause();
      mainQueue.runUntil([] { return false; }, 300ms);
      engine.resume();
    }
  }
  auto result = engine.stop();
  ASSERT_TRUE(result) << result.error().message();
  x.destroyWindow(window);

  const CaptureHealth& health = result->metadata.health;
  const std::vector<std::string> pictures = framePictures(result->videoURL);
  ASSERT_FALSE(pictures.empty());
  std::int64_t same = 0;
  for (std::size_t i = 1; i < pictures.size(); ++i) same += pictures[i] == pictures[i - 1];
  const auto changes = static_cast<std::int64_t>(pictures.size()) - same;
  EXPECT_EQ(health.framesWritten, static_cast<std::int64_t>(pictures.size())) << health.summary();
  EXPECT_LE(health.repeatedFrames, health.framesWritten);
  // A repeat always shows the picture before it; a grabbed frame may too (the screen redrawn the
  // same), but every change is a grabbed frame.
  EXPECT_LE(health.repeatedFrames, same) << changes << " pictures";
  EXPECT_GE(health.framesWritten - health.repeatedFrames, changes);
  EXPECT_GT(health.repeatedFrames, same / 2) << "the still screen was not counted as repeats";
  fs::remove_all(folder);
}

// A take of a second keeps its microphone from its first moment, as long as the picture: also from
// a source that hands out its sound in blocks of two seconds (the sound server's own sine source).
TEST_F(CaptureEngineOwnScreen, AOneSecondTakeKeepsItsMicrophone) {
  const fs::path folder = testing::makeTestFolder("capture-engine-short");
  testing::PrivatePulseServer blocks("capture-engine-short-pulse");
  std::vector<std::optional<std::string>> servers = {std::nullopt};
  if (blocks.ready()) servers.push_back(blocks.server());
  CaptureConfiguration c;
  c.target = CaptureTarget::display(display);
  c.fps = kFPS;
  c.capturesMicrophone = true;
  c.capturesSystemAudio = true;
  for (const auto& sound : servers) {
    MediaRecorder::Platform media = MediaRecorder::systemPlatform();
    media.microphones = makePulseAudioDevices(sound);
    media.makeAudioCapture = [sound] { return makePulseAudioCapture(sound); };
    CaptureEngine engine(folder, environment(media, sound));
    for (const bool cleansVoice : {false, true}) {
      SCOPED_TRACE(std::string(sound ? "blocks" : "shared") +
                   (cleansVoice ? ", voice processing" : ", plain"));
      c.cleansVoice = cleansVoice;
      auto started = engine.start(c);
      ASSERT_TRUE(started) << started.error().message();
      mainQueue.runUntil([] { return false; }, 1s);
      auto result = engine.stop();
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(result->metadata.health.microphoneLost, false);
      ASSERT_TRUE(result->microphoneURL) << "the microphone was lost";
      const auto microphone = testing::probeMovie(*result->microphoneURL);
      ASSERT_TRUE(microphone && microphone->audio());
      EXPECT_GT(microphone->duration, result->duration - 0.3) << "picture " << result->duration;
      // Its first sample no earlier than the take began.
      ASSERT_TRUE(result->microphoneOffset);
      EXPECT_LT(*result->microphoneOffset, 0.2);
      EXPECT_GT(*result->microphoneOffset, -0.5);
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vx
