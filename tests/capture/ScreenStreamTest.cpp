// The screen stream's sample path against fake grabbers, clocks and movie writers: filters from a
// fake desktop, captured, idle and repeated frames, the still-frame timer, the tail fill, memory
// pressure and the loss of the stream.
#include "capture/ScreenStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>

#include "capture/SegmentWriter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "support/FakeDesktop.h"
#include "support/FakeMemoryPressure.h"
#include "support/FakeMovieWriter.h"
#include "support/FakeScreenGrabber.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int32_t ownPID = 4321;

class ScreenStreamFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_.setDisplays({{.id = 70, .name = "HDMI-1", .frame = {0, 0, 1920, 1080}, .isMain = true},
                          {.id = 71, .name = "DP-1", .frame = {1920, 0, 1280, 1024}}});
    desktop_.setWindows(
        {{.id = 9001, .title = "Editor", .frame = {100, 50, 800, 600}, .applicationID = "Editor"}});
  }
  FakeDesktop desktop_;
};

TEST_F(ScreenStreamFilterTest, DisplaysAndRegionsGrabTheirAreaWithTheDisplaysOrigin) {
  const auto display = ScreenStream::makeFilter(desktop_, CaptureTarget::display(71), true);
  ASSERT_TRUE(display);
  EXPECT_EQ(*display,
            (StreamFilter{.content = GrabTarget::area({1920, 0, 1280, 1024}, {.excludesProtected = true}),
                          .sourceRect = {0, 0, 1280, 1024},
                          .scaleFactor = 1,
                          .captureFrame = {1920, 0, 1280, 1024}}));

  const auto region =
      ScreenStream::makeFilter(desktop_, CaptureTarget::region(71, {10, 20, 300, 200}), false);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, (StreamFilter{.content = GrabTarget::area({1930, 20, 300, 200}),
                                   .sourceRect = {10, 20, 300, 200},
                                   .scaleFactor = 1,
                                   .captureFrame = {1930, 20, 300, 200}}));
}

TEST_F(ScreenStreamFilterTest, WindowsAndApplicationsGrabTheWindowOrTheFirstDisplayWithOnlyTheApplication) {
  const auto window = ScreenStream::makeFilter(desktop_, CaptureTarget::window(9001), true);
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, (StreamFilter{.content = GrabTarget::window(9001),
                                   .sourceRect = {100, 50, 800, 600},
                                   .scaleFactor = 1,
                                   .captureFrame = {100, 50, 800, 600}}));

  const auto application =
      ScreenStream::makeFilter(desktop_, CaptureTarget::application("Editor"), true);
  ASSERT_TRUE(application);
  EXPECT_EQ(*application,
            (StreamFilter{.content = GrabTarget::area({0, 0, 1920, 1080}, {.onlyApplication = "Editor"}),
                          .sourceRect = {0, 0, 1920, 1080},
                          .scaleFactor = 1,
                          .captureFrame = {0, 0, 1920, 1080}}));
}

TEST_F(ScreenStreamFilterTest, TargetsThatAreNotThereAreUnavailable) {
  // A display that has gone is not silently replaced by another one.
  const std::vector<CaptureTarget> missing = {CaptureTarget::display(99),
                                              CaptureTarget::region(99, {0, 0, 10, 10}),
                                              CaptureTarget::window(1), CaptureTarget::application("Nobody")};
  for (const CaptureTarget& target : missing) {
    const auto filter = ScreenStream::makeFilter(desktop_, target, true);
    ASSERT_FALSE(filter);
    EXPECT_EQ(filter.error(), CaptureError::targetUnavailable());
  }
  desktop_.setDisplays({});
  EXPECT_EQ(ScreenStream::makeFilter(desktop_, CaptureTarget::application("Editor"), true).error(),
            CaptureError::targetUnavailable());
  desktop_.failListings(DesktopError::connectionLost());
  EXPECT_EQ(ScreenStream::makeFilter(desktop_, CaptureTarget::display(70), true).error(),
            CaptureError::targetUnavailable());
}

TEST_F(ScreenStreamFilterTest, AChosenWindowIsSizedByTheGrabbersDialogAndIsItsOwnFrame) {
  ManualClock clock;
  FakeScreenGrabber grabber(clock);
  SerialQueue queue("com.vexmara.capture.samples");
  ScreenStream stream(queue, {}, {.grabber = &grabber, .clock = &clock, .desktop = &desktop_});
  // Without a dialog of the desktop's (X11) there is no chosen window.
  EXPECT_EQ(stream.makeFilter(CaptureTarget::chosenWindow(), true).error(), CaptureError::targetUnavailable());
  grabber.setChosenWindow(std::unexpected(GrabError::screenCastFailed("refused")));
  EXPECT_EQ(stream.makeFilter(CaptureTarget::chosenWindow(), true).error(),
            CaptureError::screenCastFailed(GrabError::screenCastFailed("refused").message()));

  grabber.setChosenWindow(SizeF{900, 640});
  const auto filter = stream.makeFilter(CaptureTarget::chosenWindow(), true);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->sourceRect, (RectF{0, 0, 900, 640}));
  EXPECT_EQ(filter->captureFrame.rect, (RectF{0, 0, 900, 640}));
  ASSERT_TRUE(stream.startStream({.captureSize = {900, 640}}, nullptr));
  ASSERT_EQ(grabber.openedSettings().size(), 1u);
  EXPECT_EQ(grabber.openedSettings().front().target, GrabTarget::chosenWindow());
  stream.stopStream();
}

class ScreenStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("screen-stream") / "recording"; }
  void TearDown() override {
    stream_.reset();
    // The writer prepares its next segment and rewrites its manifest on a queue of its own: the
    // folder goes once that work has ended, as the engine finishes a writer before removing its
    // recording.
    if (writer_ && !finished_) writer_->finish();
    fs::remove_all(folder_.parent_path());
  }

  void make(int fps) {
    stream_ = std::make_unique<ScreenStream>(
        queue_,
        ScreenStream::Callbacks{.acceptsSamples = [this] { return accepts_.load(); },
                                .onError = [this](const CaptureError& e) { remember(errors_, e); },
                                .onLoss = [this](const CaptureError& e) { remember(losses_, e); }},
        ScreenStream::Environment{.grabber = &grabber_, .clock = &clock_, .memoryPressure = &pressure_});
    stream_->reset(fps);
    auto writer = SegmentWriter::create(folder_, UUID::random(), 64, 48, fps, false, 30,
                                        {fakes_.factory(), &clock_, false});
    ASSERT_TRUE(writer);
    writer_ = *writer;
    stream_->setSegmentWriter(writer_);
  }

  // At `seconds` on the clock, a frame of that status handled on the sample queue.
  void frame(double seconds, FrameStatus status = FrameStatus::complete, std::int64_t missedSlots = 0) {
    clock_.set(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
    ScreenFrame made{.status = status, .hostTime = clock_.now(), .missedSlots = missedSlots};
    if (status == FrameStatus::complete) made.image = picture_;
    queue_.sync([&] { stream_->handle(made); });
  }
  void tick(double seconds) {
    clock_.set(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
    queue_.sync([&] { stream_->stillFrameTick(); });
  }

  // Movie times of the written frames, after the writer has finished.
  std::vector<double> writtenTimes() {
    writer_->finish();
    finished_ = true;
    std::vector<double> times;
    if (auto movie = fakes_.log->movie("segment-000.mov")) {
      for (const auto& t : movie->video) times.push_back(std::round(t.seconds() * 10000) / 10000);
    }
    return times;
  }

  void remember(std::vector<CaptureError>& list, const CaptureError& error) {
    std::scoped_lock hold(mutex_);
    list.push_back(error);
  }
  std::vector<CaptureError> losses() {
    std::scoped_lock hold(mutex_);
    return losses_;
  }

  fs::path folder_;
  ManualClock clock_;
  FakeScreenGrabber grabber_{clock_};
  FakeMemoryPressure pressure_;
  testing::FakeWriterFactory fakes_;
  SerialQueue queue_{"com.vexmara.capture.samples"};
  std::atomic<bool> accepts_{true};
  std::mutex mutex_;
  std::vector<CaptureError> errors_;
  std::vector<CaptureError> losses_;
  std::shared_ptr<const PixelBuffer> picture_ = testing::greyFrame(64, 48, 128);
  std::shared_ptr<SegmentWriter> writer_;
  bool finished_ = false;
  std::unique_ptr<ScreenStream> stream_;
};

TEST_F(ScreenStreamTest, AnIdleFrameCloseBehindTheLastRepeatsItWithinItsOwnSlotOrNotAtAll) {
  make(30);
  frame(10.000);
  frame(10.025, FrameStatus::idle);  // below 0.9 of 33.3 ms: repeated 30 ms after the last
  frame(10.040, FrameStatus::idle);  // 0.9 of it after that would be nearer to the next slot
  frame(10.080, FrameStatus::idle);  // far enough
  EXPECT_EQ(stream_->repeatedFrames(), 2);
  EXPECT_EQ(stream_->droppedFrames(), 0);
  EXPECT_EQ(writtenTimes(), (std::vector<double>{0, 0.03, 0.08}));
}

TEST_F(ScreenStreamTest, UnusableFramesCountAsDroppedOnlyBeforeTheFirstCompleteFrame) {
  make(30);
  frame(10.0, FrameStatus::blank);
  frame(10.1, FrameStatus::suspended);
  frame(10.2, FrameStatus::idle);
  EXPECT_EQ(stream_->droppedFrames(), 2);
  EXPECT_EQ(stream_->repeatedFrames(), 0);
  frame(10.3);
  frame(10.4, FrameStatus::blank);
  EXPECT_EQ(stream_->droppedFrames(), 2);
  EXPECT_EQ(stream_->repeatedFrames(), 1);
  EXPECT_EQ(writtenTimes(), (std::vector<double>{0, 0.1}));
}

TEST_F(ScreenStreamTest, GrabSlotsTheMachineHadNoTimeForCountAsDropped) {
  make(30);
  frame(10.0);
  frame(10.2, FrameStatus::complete, 5);
  frame(10.3, FrameStatus::idle, 2);
  accepts_ = false;  // paused: what was missed meanwhile is no loss of the recording
  frame(10.4, FrameStatus::complete, 7);
  EXPECT_EQ(stream_->droppedFrames(), 7);
  EXPECT_EQ(stream_->repeatedFrames(), 1);
}

TEST_F(ScreenStreamTest, SamplesAreIgnoredWhileNotAccepted) {
  make(30);
  accepts_ = false;
  frame(10.0, FrameStatus::blank);
  frame(10.1);
  EXPECT_EQ(stream_->droppedFrames(), 0);
  EXPECT_FALSE(stream_->lastWrittenPTS());
  EXPECT_TRUE(writtenTimes().empty());
}

TEST_F(ScreenStreamTest, APictureSeenWhileNotAcceptedIsWhatTheNextIdleFrameRecords) {
  make(30);
  // The grab's first, complete frame comes before the engine accepts samples; the screen then
  // stands still. The first idle frame once accepted records that picture.
  accepts_ = false;
  frame(10.0);
  accepts_ = true;
  frame(10.1, FrameStatus::idle);
  // Paused while the screen changes, then still again: the resumed movie shows the new picture.
  accepts_ = false;
  const auto changed = testing::greyFrame(64, 48, 200);
  clock_.set(std::chrono::nanoseconds(10'500'000'000));
  ScreenFrame during{.status = FrameStatus::complete, .image = changed, .hostTime = clock_.now()};
  queue_.sync([&] { stream_->handle(during); });
  stream_->resumeTiming();
  accepts_ = true;
  frame(10.6, FrameStatus::idle);
  EXPECT_EQ(writer_->framesWritten(), 2);
  EXPECT_EQ(stream_->repeatedFrames(), 2);
  EXPECT_EQ(writtenTimes(), (std::vector<double>{0, 0.5}));
  const auto movie = fakes_.log->movie("segment-000.mov");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->pictures, (std::vector<std::shared_ptr<const PixelBuffer>>{picture_, changed}));
}

TEST_F(ScreenStreamTest, TheStillFrameTimerFillsGapsOfThreeIntervalsUpToOneIntervalBeforeNow) {
  make(60);
  frame(10.0);
  tick(10.040);  // below three intervals of 16.7 ms
  EXPECT_EQ(stream_->repeatedFrames(), 0);
  tick(10.100);
  EXPECT_GE(stream_->repeatedFrames(), 4);
  EXPECT_LE(stream_->repeatedFrames(), 5);
  const auto times = writtenTimes();
  ASSERT_GE(times.size(), 5u);
  EXPECT_NEAR(times[1], 1 / 60.0, 1e-4);
  EXPECT_NEAR(times[4], 4 / 60.0, 1e-4);
  EXPECT_LE(times.back(), 0.1 - 1 / 60.0 + 1e-4);
}

TEST_F(ScreenStreamTest, TheStillFrameTimerFillsAGapOnlyWithWhatTheEncoderTakes) {
  make(30);
  frame(10.0);
  // The encoder's queue has room for two more frames; the gap's slots are dropped already (the
  // grab that ends it counts them), so a refused copy would count them twice.
  *fakes_.videoRoom = 2;
  tick(10.5);
  EXPECT_EQ(stream_->repeatedFrames(), 2);
  EXPECT_EQ(writer_->writerRejectedFrames(), 0);
  EXPECT_EQ(writtenTimes().size(), 3u);
}

TEST_F(ScreenStreamTest, FillFramesNeverPassAGrabUnderWayAndKeepHalfAnIntervalFromItsFrame) {
  make(60);
  frame(10.0);
  // A grab begins at 10.1 and its frame is still on the way when the timer fires at 10.2.
  clock_.set(std::chrono::nanoseconds(10'100'000'000));
  ASSERT_TRUE(stream_->beginGrab());
  tick(10.2);
  EXPECT_EQ(stream_->repeatedFrames(), 5);  // 10.0167 … 10.0833, not up to 10.1833
  frame(10.1);
  tick(10.16);
  EXPECT_EQ(stream_->repeatedFrames(), 7);  // on the new frame's grid again: 10.1167, 10.1333
  const auto times = writtenTimes();
  ASSERT_EQ(times.size(), 9u);
  EXPECT_NEAR(times[6], 0.1, 1e-4);  // the grabbed frame itself
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.5 / 60) << i;
}

TEST_F(ScreenStreamTest, GrabsStopWhenKQueueDepthFramesWaitForTheSampleQueue) {
  make(30);
  for (int i = 0; i < ScreenStream::kQueueDepth; ++i) EXPECT_TRUE(stream_->beginGrab());
  EXPECT_FALSE(stream_->beginGrab());
  frame(10.0);  // one of them handled
  EXPECT_TRUE(stream_->beginGrab());
}

TEST_F(ScreenStreamTest, TheTailFillRepeatsUpToTheStopEvenBelowThreeIntervals) {
  make(60);
  frame(10.0);
  clock_.set(std::chrono::nanoseconds(10'040'000'000));
  stream_->fillTail();
  EXPECT_EQ(stream_->repeatedFrames(), 2);
  // The movie ends there: a frame grabbed before the stop and handled after it is not written.
  frame(10.039);
  const auto times = writtenTimes();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1], 1 / 60.0, 1e-4);
  EXPECT_NEAR(times[2], 2 / 60.0, 1e-4);
}

TEST_F(ScreenStreamTest, NoTailIsFilledWhilePausedAndAResumeDoesNotFillThePause) {
  make(60);
  frame(10.0);
  accepts_ = false;
  clock_.set(std::chrono::nanoseconds(12'000'000'000));
  stream_->fillTail();
  EXPECT_EQ(stream_->repeatedFrames(), 0);

  stream_->resumeTiming();
  accepts_ = true;
  tick(12.040);
  EXPECT_EQ(stream_->repeatedFrames(), 0);
  tick(12.100);
  EXPECT_GE(stream_->repeatedFrames(), 4);
  EXPECT_LE(stream_->repeatedFrames(), 5);
}

TEST_F(ScreenStreamTest, WarningAndCriticalMemoryPressureCountOneEach) {
  make(30);
  stream_->startMemoryPressureWatch();
  pressure_.signal(MemoryPressureLevel::warning);
  pressure_.signal(MemoryPressureLevel::critical);
  queue_.sync([] {});
  EXPECT_EQ(stream_->memoryPressureEvents(), 2);
  stream_->stopMemoryPressureWatch();
  EXPECT_EQ(pressure_.liveWatches(), 0u);
  pressure_.signal(MemoryPressureLevel::warning);
  queue_.sync([] {});
  EXPECT_EQ(stream_->memoryPressureEvents(), 2);
  stream_->reset(30);
  EXPECT_EQ(stream_->memoryPressureEvents(), 0);
}

TEST_F(ScreenStreamTest, OpeningGrabsTheFilteredTargetAtTheCaptureSizeAndFramesReachTheWriter) {
  make(30);
  const StreamFilter filter{.content = GrabTarget::area({0, 0, 640, 480}, {.excludedProcesses = {ownPID}})};
  grabber_.queue(ScreenFrame{.status = FrameStatus::complete, .image = picture_, .hostTime = clock_.now()});
  ASSERT_TRUE(stream_->open({.captureSize = {64, 48}, .showsCursor = true}, filter));
  EXPECT_TRUE(stream_->isOpen());
  ASSERT_EQ(grabber_.openedSettings().size(), 1u);
  EXPECT_EQ(grabber_.openedSettings()[0],
            (GrabSettings{.target = filter.content, .width = 64, .height = 48, .showsCursor = true}));

  // The first grab is made at once; the writer has the frame once the queue has handled it.
  for (int i = 0; i < 200 && grabber_.pendingAnswers() > 0; ++i) std::this_thread::sleep_for(5ms);
  stream_->close();
  queue_.sync([] {});
  EXPECT_FALSE(stream_->isOpen());
  EXPECT_EQ(writer_->framesWritten(), 1);
  EXPECT_TRUE(losses().empty());
}

TEST_F(ScreenStreamTest, AGrabThatFailsEndsTheStreamAndReportsItsLoss) {
  make(30);
  grabber_.queue(std::unexpected(GrabError::targetGone()));
  ASSERT_TRUE(stream_->open({.captureSize = {64, 48}}, {}));
  for (int i = 0; i < 200 && losses().empty(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(losses(), std::vector<CaptureError>{CaptureError::targetUnavailable()});
  stream_->close();
}

TEST_F(ScreenStreamTest, OpeningFailsWhenTheGrabberCannotOpenOrSystemAudioCannotStartUntold) {
  make(30);
  grabber_.failOpening(GrabError::targetGone());
  EXPECT_EQ(stream_->open({.captureSize = {64, 48}}, {}).error(), CaptureError::targetUnavailable());
  grabber_.failOpening(GrabError::extensionMissing("MIT-SHM"));
  EXPECT_EQ(stream_->open({.captureSize = {64, 48}}, {}).error(), CaptureError::permissionDenied());
  grabber_.failOpening(std::nullopt);
  // Nobody would hear of the missing sound: the stream does not open without it.
  EXPECT_EQ(stream_->open({.captureSize = {64, 48}, .capturesAudio = true}, {}).error(),
            CaptureError::writerFailed("system audio unavailable"));
  EXPECT_FALSE(stream_->isOpen());
}

// A sound stream that never starts, as without a sound server.
class RefusingCapture final : public AudioCapture {
 public:
  std::expected<void, AudioError> start(const AudioSourceChoice&, const AudioStreamFormat&, ChunkHandler,
                                        EndHandler) override {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, "Connection refused"));
  }
  void stop() override {}
  AudioStreamFormat format() const override { return {}; }
};

TEST_F(ScreenStreamTest, SystemAudioThatCannotStartIsReportedOnceAndThePictureIsRecorded) {
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<AudioCapture>()>>> cases{
      {"no capture", [] { return nullptr; }},
      {"start fails", [] { return std::make_unique<RefusingCapture>(); }},
  };
  for (const auto& [name, makeAudio] : cases) {
    SCOPED_TRACE(name);
    std::atomic<int> unavailable = 0;
    make(30);
    stream_ = std::make_unique<ScreenStream>(
        queue_,
        ScreenStream::Callbacks{.acceptsSamples = [this] { return accepts_.load(); },
                                .onError = [this](const CaptureError& e) { remember(errors_, e); },
                                .onLoss = [this](const CaptureError& e) { remember(losses_, e); },
                                .onAudioUnavailable = [&] { ++unavailable; }},
        ScreenStream::Environment{.grabber = &grabber_,
                                  .clock = &clock_,
                                  .memoryPressure = &pressure_,
                                  .makeAudioCapture = makeAudio});
    stream_->reset(30);
    stream_->setSegmentWriter(writer_);
    grabber_.queue(ScreenFrame{.status = FrameStatus::complete, .image = picture_, .hostTime = clock_.now()});
    ASSERT_TRUE(stream_->open({.captureSize = {64, 48}, .capturesAudio = true}, {}));
    EXPECT_TRUE(stream_->isOpen());
    EXPECT_EQ(unavailable.load(), 1);
    for (int i = 0; i < 200 && grabber_.pendingAnswers() > 0; ++i) std::this_thread::sleep_for(5ms);
    stream_->close();
    queue_.sync([] {});
    EXPECT_EQ(writer_->framesWritten(), 1);
    EXPECT_EQ(unavailable.load(), 1);
    EXPECT_TRUE(losses().empty());
    // The writer may still be writing into the folder from its own thread: it finishes before the
    // folder goes.
    stream_.reset();
    writer_->finish();
    writer_.reset();
    fs::remove_all(folder_);
  }
}

}  // namespace
}  // namespace vx
