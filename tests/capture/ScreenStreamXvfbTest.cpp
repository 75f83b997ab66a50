// The screen stream on an X server of the test's own, which nothing else draws on: the main
// display's filter from the real desktop, frames grabbed by the X11 grabber and, where the test sound
// server runs, the system audio of its null sink, all reaching the segment writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "capture/ScreenStream.h"
#include "capture/SegmentWriter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/FakeMemoryPressure.h"
#include "support/FakeMovieWriter.h"
#include "support/MovieProbe.h"
#include "support/PrivateXServer.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

// The real sound stream, counting the chunks it hands on. It records the test server's sine source in
// place of the system audio: the null sink's monitor hands on nothing for the first second or two
// after a stream connects, while the sine source delivers from the start.
class CountingCapture final : public AudioCapture {
 public:
  explicit CountingCapture(std::shared_ptr<std::atomic<int>> chunks)
      : inner_(makePulseAudioCapture()), chunks_(std::move(chunks)) {}
  std::expected<void, AudioError> start(const AudioSourceChoice& /*systemAudio*/, const AudioStreamFormat& format,
                                        ChunkHandler onChunk, EndHandler onEnd) override {
    return inner_->start(
        AudioSourceChoice::named("vsine"), format,
        [chunks = chunks_, onChunk = std::move(onChunk)](const AudioChunk& chunk) {
          ++*chunks;
          onChunk(chunk);
        },
        std::move(onEnd));
  }
  void stop() override { inner_->stop(); }
  AudioStreamFormat format() const override { return inner_->format(); }

 private:
  std::unique_ptr<AudioCapture> inner_;
  std::shared_ptr<std::atomic<int>> chunks_;
};

TEST(ScreenStreamXvfbTest, RecordsTheMainDisplayAndHandsOnTheSystemAudio) {
  VX_REQUIRE_XVFB();
  // The screen stands still only where no other test opens, moves or closes windows.
  testing::PrivateXServer server(960, 540);
  ASSERT_TRUE(server.ready()) << server.error();
  const bool withAudio = std::getenv("VEXMARA_TEST_PULSE") != nullptr;
  const auto folder = testing::makeTestFolder("screen-stream-xvfb") / "recording";
  auto desktop = openX11Desktop(server.display());
  ASSERT_TRUE(desktop);
  const auto displays = (*desktop)->displays();
  ASSERT_TRUE(displays && !displays->empty());

  const auto filter = ScreenStream::makeFilter(**desktop, CaptureTarget::display(displays->front().id), true);
  ASSERT_TRUE(filter) << filter.error().message();
  EXPECT_EQ(filter->captureFrame, displays->front().frame);

  auto grabber = makeX11ScreenGrabber(server.display());
  FakeMemoryPressure pressure;
  SerialQueue queue("com.vexmara.capture.samples");
  testing::FakeWriterFactory fakes;
  auto chunks = std::make_shared<std::atomic<int>>(0);
  {
    ScreenStream stream(queue, {.acceptsSamples = [] { return true; }, .onError = {}, .onLoss = {}},
                        {.grabber = grabber.get(),
                         .clock = &hostClock(),
                         .memoryPressure = &pressure,
                         .makeAudioCapture = [chunks] { return std::make_unique<CountingCapture>(chunks); }});
    stream.reset(30);
    auto writer = SegmentWriter::create(folder, UUID::random(), 960, 540, 30, withAudio, 30,
                                        {fakes.factory(), &hostClock(), false});
    ASSERT_TRUE(writer);
    stream.setSegmentWriter(*writer);
    ASSERT_TRUE(stream.open({.captureSize = {960, 540}, .capturesAudio = withAudio}, *filter));
    stream.startStillFrameTimer();
    // However slowly a busy machine runs the stream: a few frames, and with them some sound.
    const auto opened = std::chrono::steady_clock::now();
    const auto enough = [&] {
      const auto written = fakes.log->movie("segment-000.mov");
      return (*writer)->framesWritten() >= 5 && (!withAudio || (written && !written->audio.empty()));
    };
    while (!enough() && std::chrono::steady_clock::now() - opened < 60s) std::this_thread::sleep_for(20ms);
    stream.stopStillFrameTimer();
    stream.close();
    queue.sync([] {});
    (*writer)->finish();
    // The screen stands still: one captured frame, then repeats keep the rate.
    EXPECT_GE((*writer)->framesWritten(), 5);
    EXPECT_GE(stream.repeatedFrames(), 4);
  }
  const auto movie = fakes.log->movie("segment-000.mov");
  ASSERT_TRUE(movie);
  // The sound reached the segment, although the server hands it on later than the frames it goes with.
  if (withAudio) {
    EXPECT_GT(chunks->load(), 10);
    ASSERT_FALSE(movie->audio.empty());
    // The sound stream ran before the first frame was grabbed: the movie's sound starts with it, or
    // with the first sound the server had after it (the test server's sinks render in steps of 10 ms).
    EXPECT_GE(movie->audio.front().seconds(), 0);
    EXPECT_LT(movie->audio.front().seconds(), 0.03);
  }
  std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace vx
