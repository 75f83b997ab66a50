// The camera and microphone recorder through real encoders and files read back with FFmpeg: the
// test sound server's sine source as the microphone where it runs, a test tone and the test-pattern
// camera elsewhere, and writers that never close for the stop timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "capture/MediaRecorder.h"
#include "platform/audio/TestToneCapture.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/dispatch/Clock.h"
#include "support/FakeMovieWriter.h"
#include "support/MovieProbe.h"
#include "support/PrivatePulseServer.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"
#include "support/ToneMeasure.h"
#include "support/WaitUntil.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

// A sound server with the sources given, the first of them the default.
class FakeAudioDevices final : public AudioDevices {
 public:
  explicit FakeAudioDevices(std::vector<std::string> names) : names_(std::move(names)) {}
  std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const override {
    std::vector<AudioSourceInfo> all;
    for (const auto& n : names_) all.push_back({n, n, false});
    return all;
  }
  std::expected<std::optional<std::string>, AudioError> defaultInputName() const override {
    if (names_.empty()) return std::optional<std::string>();
    return std::optional(names_.front());
  }

 private:
  std::vector<std::string> names_;
};

// The test-pattern camera, kept within reach of the test so that it can hang or be unplugged.
class ReachableCameras final : public CameraDevices {
 public:
  std::vector<CameraDeviceInfo> cameras() const override { return TestPatternCameraDevices().cameras(); }
  std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& uniqueID) const override {
    auto camera = TestPatternCameraDevices().open(uniqueID);
    if (camera) last = static_cast<TestPatternCamera*>(camera->get());
    return camera;
  }
  mutable TestPatternCamera* last = nullptr;
};

// A writer that takes everything and never reports its file closed: a device that hangs at stop.
MovieWriterFactory neverClosingWriters(
    std::shared_ptr<std::vector<std::function<void(MovieWriter::Status)>>> held) {
  return
      [held](const std::filesystem::path& path) -> std::expected<std::unique_ptr<MovieWriter>, MediaError> {
        class Hanging final : public MovieWriter {
         public:
          Hanging(std::filesystem::path p, std::shared_ptr<std::vector<std::function<void(Status)>>> h)
              : path_(std::move(p)), held_(std::move(h)) {}
          const std::filesystem::path& outputPath() const override { return path_; }
          Status status() const override { return Status::writing; }
          std::optional<MediaError> error() const override { return std::nullopt; }
          std::expected<void, MediaError> addVideoInput(const VideoSettings&) override { return {}; }
          std::expected<void, MediaError> addAudioInput(const AudioSettings&) override { return {}; }
          bool hasAudioInput() const override { return true; }
          std::expected<void, MediaError> startWriting() override { return {}; }
          void startSession(MediaTime) override {}
          bool isReadyForVideo() const override { return true; }
          bool isReadyForAudio() const override { return true; }
          bool appendVideo(const VideoSample&) override { return true; }
          bool appendAudio(const AudioSample&) override { return true; }
          void finishWriting(MediaTime, std::function<void(Status)> done) override {
            held_->push_back(std::move(done));
          }
          void cancelWriting() override {}

         private:
          std::filesystem::path path_;
          std::shared_ptr<std::vector<std::function<void(Status)>>> held_;
        };
        return std::make_unique<Hanging>(path, held);
      };
}

// A platform of test devices: a 440 Hz tone as the one microphone "tone", the test-pattern camera
// and the real writers and voice processing.
// A microphone whose server drops half a second of sound between two half-second deliveries.
class OverrunCapture final : public AudioCapture {
 public:
  std::expected<void, AudioError> start(const AudioSourceChoice&, const AudioStreamFormat& format,
                                        ChunkHandler onChunk, EndHandler) override {
    format_ = format;
    const std::size_t half = static_cast<std::size_t>(format.sampleRate / 2);
    samples_.assign(half * static_cast<std::size_t>(format.channels), 0.3f);
    const double now = hostClock().seconds();
    onChunk(AudioChunk{samples_, format, now, 0});
    onChunk(AudioChunk{samples_, format, now + 1.0, static_cast<std::int64_t>(half)});
    return {};
  }
  void stop() override {}
  AudioStreamFormat format() const override { return format_; }

 private:
  AudioStreamFormat format_;
  std::vector<float> samples_;
};

MediaRecorder::Platform testPlatform() {
  MediaRecorder::Platform platform;
  platform.microphones = std::make_shared<FakeAudioDevices>(std::vector<std::string>{"tone"});
  platform.makeAudioCapture = [] { return std::make_unique<TestToneCapture>(TestTone{440, 0.3}); };
  platform.makeVoiceProcessor = [](int rate) { return makeWebRTCVoiceProcessor(rate); };
  platform.cameras = std::make_shared<TestPatternCameraDevices>();
  platform.makeWriter = testing::WaitingMovieWriter::factory();
  return platform;
}

class MediaRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = scratch_.emplace("media-recorder").path() / "take"; }

  // Starts, records for `seconds` and stops; `startReturned` is the host time when start() returned.
  MediaRecorder::Output record(MediaRecorder& recorder, bool microphone, bool camera, bool cleansVoice,
                               std::optional<std::string> microphoneID = std::nullopt, double seconds = 1.0) {
    auto started = recorder.start(microphone, camera, std::nullopt, std::move(microphoneID), cleansVoice);
    startReturned_ = hostClock().seconds();
    EXPECT_TRUE(started) << (started ? "" : started.error().message());
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stopAsked_ = hostClock().seconds();
    return recorder.stop();
  }

  std::optional<testing::ScratchFolder> scratch_;
  std::filesystem::path folder_;
  double startReturned_ = 0;
  // When the stop was asked for: a busy machine may wake the test well after its sleep.
  double stopAsked_ = 0;
};

TEST_F(MediaRecorderTest, TheCleanVoiceIsOneChannelAACInItsOwnFile) {
  MediaRecorder recorder(folder_, testPlatform());
  const double before = hostClock().seconds();
  const auto output = record(recorder, true, false, true);
  EXPECT_EQ(output.microphoneURL, folder_ / "microphone.m4a");
  EXPECT_FALSE(output.cameraURL);
  // The first sound is taken once the microphone starts: before start() returns or, on a busy
  // machine, a moment after.
  ASSERT_TRUE(output.microphoneStartHostTime);
  EXPECT_GE(*output.microphoneStartHostTime, before);
  EXPECT_LE(*output.microphoneStartHostTime, startReturned_ + 0.2);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "microphone.mov"));
  const auto movie = testing::probeMovie(folder_ / "microphone.m4a");
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->audio());
  EXPECT_EQ(movie->audio()->codec, "aac");
  EXPECT_EQ(movie->audio()->channels, 1);
  EXPECT_EQ(movie->audio()->sampleRate, 48'000);
  // A second asked for; a busy machine may wake the test later, and the file holds what came by the stop.
  EXPECT_GT(movie->duration, 0.75);
  EXPECT_LT(movie->duration, stopAsked_ - before + 0.25);
  const auto samples = testing::decodedMono(folder_ / "microphone.m4a", 48'000);
  EXPECT_GT(testing::rms(samples), 0.01);
}

TEST_F(MediaRecorderTest, SoundTheServerLostKeepsItsTimeInTheCleanVoice) {
  MediaRecorder::Platform platform = testPlatform();
  platform.makeAudioCapture = [] { return std::make_unique<OverrunCapture>(); };
  MediaRecorder recorder(folder_, platform);
  const auto output = record(recorder, true, false, true, std::nullopt, 0.2);
  ASSERT_EQ(output.microphoneURL, folder_ / "microphone.m4a");
  const auto movie = testing::probeMovie(folder_ / "microphone.m4a");
  ASSERT_TRUE(movie);
  // Half a second, the lost half second as silence, half a second: what follows the hole stays
  // where it was recorded.
  EXPECT_NEAR(movie->duration, 1.5, 0.1);
}

TEST_F(MediaRecorderTest, APausedSpanIsLeftOutOfBothMicrophoneFiles) {
  for (const bool cleansVoice : {true, false}) {
    SCOPED_TRACE(cleansVoice ? "voice" : "plain");
    std::filesystem::remove_all(folder_);
    MediaRecorder recorder(folder_, testPlatform());
    // What a busy machine adds to the sleeps is measured, so that only the pause is left out.
    using Steady = std::chrono::steady_clock;
    ASSERT_TRUE(recorder.start(true, false, std::nullopt, std::nullopt, cleansVoice));
    const auto began = Steady::now();
    std::this_thread::sleep_for(600ms);
    recorder.pause();
    const auto paused = Steady::now();
    std::this_thread::sleep_for(800ms);
    const auto resuming = Steady::now();
    recorder.resume();
    std::this_thread::sleep_for(600ms);
    const auto stopping = Steady::now();
    const auto output = recorder.stop();
    const double recorded = std::chrono::duration<double>((paused - began) + (stopping - resuming)).count();
    ASSERT_TRUE(output.microphoneURL);
    EXPECT_EQ(output.microphoneURL->filename(), cleansVoice ? "microphone.m4a" : "microphone.mov");
    const auto movie = testing::probeMovie(*output.microphoneURL);
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie->duration, recorded, 0.25);
  }
}

TEST_F(MediaRecorderTest, VoiceProcessingThatCannotStartFallsBackToThePlainMovie) {
  auto platform = testPlatform();
  platform.makeVoiceProcessor = [](int) -> std::expected<std::unique_ptr<VoiceProcessor>, AudioError> {
    return std::unexpected(AudioError(AudioError::Kind::processingUnavailable));
  };
  MediaRecorder recorder(folder_, platform);
  const auto output = record(recorder, true, false, true);
  EXPECT_EQ(output.microphoneURL, folder_ / "microphone.mov");
  EXPECT_TRUE(output.microphoneStartHostTime);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "microphone.m4a"));
  const auto samples = testing::decodedMono(folder_ / "microphone.mov", 48'000);
  ASSERT_GT(samples.size(), 48'000u / 2);
  EXPECT_GT(testing::toneShare(samples, 440, 48'000), 0.9);
}

TEST_F(MediaRecorderTest, NoMicrophoneAnywhereRecordsNoMicrophoneAndRaisesNothing) {
  auto platform = testPlatform();
  const std::string nowhere = "unix:/nonexistent/vexmara/native";
  platform.microphones = makePulseAudioDevices(nowhere);
  platform.makeAudioCapture = [nowhere] { return makePulseAudioCapture(nowhere); };
  MediaRecorder recorder(folder_, platform);
  const auto output = record(recorder, true, false, true, std::nullopt, 0.1);
  EXPECT_EQ(output, MediaRecorder::Output());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "microphone.m4a"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "microphone.mov"));
}

TEST_F(MediaRecorderTest, TheCameraIsAnH264MovieWithItsFirstFramesHostTime) {
  MediaRecorder recorder(folder_, testPlatform());
  const double before = hostClock().seconds();
  const auto output = record(recorder, true, true, true, std::nullopt, 1.5);
  EXPECT_EQ(output.cameraURL, folder_ / "camera.mov");
  EXPECT_EQ(output.microphoneURL, folder_ / "microphone.m4a");
  // The first frame is taken once the camera starts, before start() returns or, on a busy machine,
  // some time after; within the take in any case.
  ASSERT_TRUE(output.cameraStartHostTime);
  EXPECT_GE(*output.cameraStartHostTime, before);
  EXPECT_LE(*output.cameraStartHostTime, startReturned_ + 1.5);
  const auto movie = testing::probeMovie(folder_ / "camera.mov");
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->video());
  EXPECT_EQ(movie->video()->codec, "h264");
  EXPECT_EQ(movie->video()->width, 1280);
  EXPECT_EQ(movie->video()->height, 720);
  // On a loaded machine the pattern and the encoder fall behind, and the movie holds what they made
  // by the stop.
  EXPECT_GT(movie->duration, 0.6);
  EXPECT_LT(movie->duration, stopAsked_ - before + 0.4);
  // At most 30 frames a second; the camera skips those the encoder had no time for.
  EXPECT_LE(static_cast<double>(movie->video()->packets), movie->duration * 30 + 2);
  EXPECT_GE(static_cast<double>(movie->video()->packets), 5);
  EXPECT_FALSE(movie->audio());
}

TEST_F(MediaRecorderTest, AStaleFileFromAnEarlierTakeIsReplaced) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "camera.mov") << "stale";
  MediaRecorder recorder(folder_, testPlatform());
  const auto output = record(recorder, false, true, false, std::nullopt, 0.5);
  ASSERT_TRUE(output.cameraURL);
  EXPECT_TRUE(testing::probeMovie(*output.cameraURL));
}

TEST_F(MediaRecorderTest, AnUnpluggedCameraIsToldAtOnceKeepsWhatItRecordedAndStopDoesNotWaitForIt) {
  auto platform = testPlatform();
  auto cameras = std::make_shared<ReachableCameras>();
  platform.cameras = cameras;
  MediaRecorder recorder(folder_, platform);
  std::mutex faultsMutex;
  std::vector<RecordingFault::Kind> faults;
  recorder.setFaultHandler([&](RecordingFault::Kind kind) {
    std::lock_guard lock(faultsMutex);
    faults.push_back(kind);
  });
  const double before = hostClock().seconds();
  ASSERT_TRUE(recorder.start(true, true, std::nullopt, std::nullopt, true));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(cameras->last);
  cameras->last->simulateUnplug();
  // The time the camera really ran: a busy machine may wake the test well after its sleep.
  const double unplugged = hostClock().seconds();
  // Told as it happened, not at the stop.
  EXPECT_TRUE(testing::waitUntil(
      [&] {
        std::lock_guard lock(faultsMutex);
        return !faults.empty();
      },
      30s));
  {
    std::lock_guard lock(faultsMutex);
    EXPECT_EQ(faults, std::vector{RecordingFault::Kind::cameraLost});
  }
  const auto began = std::chrono::steady_clock::now();
  const auto output = recorder.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  // What the camera recorded before it went is part of the take, readable on disk.
  EXPECT_EQ(output.cameraURL, folder_ / "camera.mov");
  EXPECT_TRUE(output.cameraStartHostTime);
  const auto movie = testing::probeMovie(folder_ / "camera.mov");
  ASSERT_TRUE(movie);
  EXPECT_GT(movie->duration, 0);
  EXPECT_LT(movie->duration, unplugged - before + 0.3);
  EXPECT_EQ(output.microphoneURL, folder_ / "microphone.m4a");
  std::lock_guard lock(faultsMutex);
  EXPECT_EQ(faults.size(), 1u);
}

TEST_F(MediaRecorderTest, AFileThatNeverClosesCountsItsDeviceAsLostAfterTheTimeout) {
  auto held = std::make_shared<std::vector<std::function<void(MovieWriter::Status)>>>();
  auto platform = testPlatform();
  platform.makeWriter = neverClosingWriters(held);
  platform.stopTimeout = 300ms;
  // The voice path is refused so that the microphone goes into a movie too.
  platform.makeVoiceProcessor = [](int) -> std::expected<std::unique_ptr<VoiceProcessor>, AudioError> {
    return std::unexpected(AudioError(AudioError::Kind::processingUnavailable));
  };
  std::optional<MediaRecorder::Output> output;
  {
    MediaRecorder recorder(folder_, platform);
    const auto began = std::chrono::steady_clock::now();
    output = record(recorder, true, true, true, std::nullopt, 0.3);
    const auto waited = std::chrono::steady_clock::now() - began - 300ms;
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 3s);
  }
  EXPECT_FALSE(output->microphoneURL);
  EXPECT_FALSE(output->cameraURL);
  EXPECT_TRUE(output->microphoneStartHostTime);
  EXPECT_TRUE(output->cameraStartHostTime);
  // The files close after the recorder has gone: nothing is left to tell.
  ASSERT_EQ(held->size(), 2u);
  for (auto& done : *held) done(MovieWriter::Status::completed);
}

class MediaRecorderPulseTest : public MediaRecorderTest {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
    MediaRecorderTest::SetUp();
  }
  static MediaRecorder::Platform pulsePlatform() {
    auto platform = MediaRecorder::systemPlatform();
    platform.cameras = std::make_shared<TestPatternCameraDevices>();
    return platform;
  }
};

TEST_F(MediaRecorderPulseTest, TheServersDefaultSourceIsTheCleanVoice) {
  MediaRecorder recorder(folder_, pulsePlatform());
  const auto output = record(recorder, true, false, true, std::nullopt, 2.5);
  ASSERT_EQ(output.microphoneURL, folder_ / "microphone.m4a");
  ASSERT_TRUE(output.microphoneStartHostTime);
  const auto movie = testing::probeMovie(*output.microphoneURL);
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->audio());
  EXPECT_EQ(movie->audio()->channels, 1);
  // The sine source hands its sound over two seconds at a time.
  EXPECT_GT(movie->duration, 1.5);
  EXPECT_LT(movie->duration, stopAsked_ - startReturned_ + 2.2);
  const auto samples = testing::decodedMono(*output.microphoneURL, 48'000);
  EXPECT_GT(testing::rms(samples), 0.005);
}

TEST_F(MediaRecorderPulseTest, ThePlainMicrophoneCarriesTheSineTone) {
  MediaRecorder recorder(folder_, pulsePlatform());
  const auto output = record(recorder, true, false, false, "vsine", 2.5);
  ASSERT_EQ(output.microphoneURL, folder_ / "microphone.mov");
  const auto movie = testing::probeMovie(*output.microphoneURL);
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->audio());
  EXPECT_EQ(movie->audio()->codec, "aac");
  EXPECT_GT(movie->duration, 1.0);
  const auto samples = testing::decodedMono(*output.microphoneURL, 48'000);
  EXPECT_GT(testing::toneShare(samples, 440, 48'000), 0.9);
}

TEST_F(MediaRecorderPulseTest, AnUnknownMicrophoneWithCleanVoiceRecordsTheDefaultPlainly) {
  // An identifier that is not the default input goes the plain way; unknown, it falls to the default.
  MediaRecorder recorder(folder_, pulsePlatform());
  const auto output = record(recorder, true, false, true, "no-such-microphone", 2.5);
  ASSERT_EQ(output.microphoneURL, folder_ / "microphone.mov");
  const auto samples = testing::decodedMono(*output.microphoneURL, 48'000);
  EXPECT_GT(testing::toneShare(samples, 440, 48'000), 0.9);
}

TEST_F(MediaRecorderPulseTest, TheDevicesListedAreMicrophonesOnly) {
  const auto microphones = MediaRecorder::availableMicrophones(pulsePlatform());
  ASSERT_FALSE(microphones.empty());
  for (const auto& m : microphones) EXPECT_FALSE(m.isMonitor) << m.name;
  EXPECT_EQ(MediaRecorder::availableCameras(pulsePlatform()).size(), 1u);
}

// The sound server killed while the microphone records, on the voice path and the plain one: the
// loss is told at once, and what was recorded before it stays in the take.
TEST_F(MediaRecorderTest, AKilledSoundServerIsToldAtOnceAndTheSoundBeforeItIsKept) {
  struct Case {
    bool cleansVoice;
    const char* file;
  };
  for (const Case& c : {Case{true, "microphone.m4a"}, Case{false, "microphone.mov"}}) {
    SCOPED_TRACE(c.file);
    testing::PrivatePulseServer server(std::string("pulse-killed-") + (c.cleansVoice ? "voice" : "plain"));
    if (!server.ready()) GTEST_SKIP() << "no PulseAudio to start a server of the test's own";
    MediaRecorder::Platform platform;
    platform.microphones = makePulseAudioDevices(server.server());
    platform.makeAudioCapture = [address = server.server()] { return makePulseAudioCapture(address); };
    platform.makeVoiceProcessor = [](int rate) { return makeWebRTCVoiceProcessor(rate); };
    platform.makeWriter = makeMovieWriter;
    const auto folder = folder_ / (c.cleansVoice ? "voice" : "plain");
    MediaRecorder recorder(folder, platform);
    std::mutex faultsMutex;
    std::vector<RecordingFault::Kind> faults;
    recorder.setFaultHandler([&](RecordingFault::Kind kind) {
      std::lock_guard lock(faultsMutex);
      faults.push_back(kind);
    });
    ASSERT_TRUE(recorder.start(true, false, std::nullopt, std::nullopt, c.cleansVoice));
    // The sine source hands its sound over two seconds at a time.
    std::this_thread::sleep_for(2500ms);
    server.kill();
    const auto told = [&] {
      std::lock_guard lock(faultsMutex);
      return !faults.empty();
    };
    for (int i = 0; i < 100 && !told(); ++i) std::this_thread::sleep_for(50ms);
    {
      std::lock_guard lock(faultsMutex);
      EXPECT_EQ(faults, std::vector{RecordingFault::Kind::microphoneLost});
    }
    const auto output = recorder.stop();
    ASSERT_EQ(output.microphoneURL, folder / c.file);
    const auto movie = testing::probeMovie(*output.microphoneURL);
    ASSERT_TRUE(movie);
    EXPECT_GT(movie->duration, 1.0);
  }
}

}  // namespace
}  // namespace vx
