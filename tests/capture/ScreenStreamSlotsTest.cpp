// The screen stream's frame slots through the real grab stream, against a grabber whose grabs take
// as long as a schedule says on a clock moved by hand: every slot of the recording's clock that the
// movie has no frame for counts as dropped, and a still screen drops none.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "capture/ScreenStream.h"
#include "capture/SegmentWriter.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "support/FakeMemoryPressure.h"
#include "support/FakeMovieWriter.h"
#include "support/SyntheticMedia.h"

namespace vx::ScreenStreamSlotsTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFPS = 25;
constexpr std::chrono::nanoseconds kInterval = 40ms;

// Answers grab n with a changed picture (or an idle frame once the screen stands still), taking
// overrun[n] intervals of the clock to do so.
class ScheduledGrabber final : public ScreenGrabber {
 public:
  ScheduledGrabber(ManualClock& clock, bool still, std::map<int, double> overrun)
      : clock_(clock), still_(still), overrun_(std::move(overrun)) {}

  std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings&) override {
    return std::make_unique<Frames>(*this);
  }
  int grabs() const {
    std::scoped_lock hold(mutex_);
    return grabs_;
  }

 private:
  class Frames final : public FrameGrabber {
   public:
    explicit Frames(ScheduledGrabber& owner) : owner_(owner) {}
    std::expected<ScreenFrame, GrabError> grab() override { return owner_.next(); }

   private:
    ScheduledGrabber& owner_;
  };

  ScreenFrame next() {
    int n = 0;
    {
      std::scoped_lock hold(mutex_);
      n = grabs_++;
    }
    ScreenFrame frame{.hostTime = clock_.now()};
    if (still_ && n > 0) {
      frame.status = FrameStatus::idle;
    } else {
      frame.image = testing::greyFrame(64, 48, 40 + n % 200, n);
    }
    if (const auto slow = overrun_.find(n); slow != overrun_.end()) {
      clock_.advance(
          std::chrono::nanoseconds(std::llround(slow->second * static_cast<double>(kInterval.count()))));
    }
    return frame;
  }

  ManualClock& clock_;
  const bool still_;
  const std::map<int, double> overrun_;
  mutable std::mutex mutex_;
  int grabs_ = 0;
};

class ScreenStreamSlotsTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  struct Outcome {
    std::int64_t dropped = 0;
    std::int64_t repeated = 0;
    // Slots between the movie's first and last frame that hold no frame: a frame stands for the
    // slot nearest to its time.
    std::int64_t emptySlots = 0;
    std::size_t frames = 0;
  };

  Outcome record(int grabs, bool still, std::map<int, double> overrun) {
    ScheduledGrabber grabber(clock_, still, std::move(overrun));
    const auto start = clock_.now();
    Outcome outcome;
    {
      ScreenStream stream(queue_, {.acceptsSamples = [] { return true; }, .onError = {}, .onLoss = {}},
                          {.grabber = &grabber, .clock = &clock_, .memoryPressure = &pressure_});
      stream.reset(kFPS);
      auto writer = SegmentWriter::create(folder_, UUID::random(), 64, 48, kFPS, false, 30,
                                          {fakes_.factory(), &clock_, false});
      EXPECT_TRUE(writer);
      if (!writer) return outcome;
      stream.setSegmentWriter(*writer);
      const auto opened =
          stream.open({.captureSize = {64, 48}}, {.content = GrabTarget::area({0, 0, 64, 48})});
      EXPECT_TRUE(opened);
      if (!opened) return outcome;
      // Each time the grab stream sleeps, the clock moves on to the next slot of its grid.
      for (;;) {
        if (!clock_.waitForSleepers()) {
          ADD_FAILURE() << "the grab stream stopped sleeping after " << grabber.grabs() << " grabs";
          break;
        }
        if (grabber.grabs() >= grabs) break;
        // The frame is handled before the next slot: a sample queue that fell behind would decline
        // grabs, however slowly a busy machine runs it.
        queue_.sync([] {});
        const auto since = clock_.now() - start;
        clock_.set(start + (since / kInterval + 1) * kInterval);
      }
      stream.close();
      queue_.sync([] {});
      (*writer)->finish();
      outcome.dropped = stream.counts().droppedFrames;
      outcome.repeated = stream.counts().repeatedFrames;
    }
    const auto movie = fakes_.log->movie("segment-000.mov");
    EXPECT_TRUE(movie);
    if (!movie || movie->video.empty()) return outcome;
    std::set<std::int64_t> slots;
    for (const MediaTime& t : movie->video) slots.insert(std::llround(t.seconds() * kFPS));
    outcome.frames = movie->video.size();
    outcome.emptySlots = *slots.rbegin() - *slots.begin() + 1 - static_cast<std::int64_t>(slots.size());
    return outcome;
  }

  fs::path folder_ = testing::makeTestFolder("screen-stream-slots") / "recording";
  ManualClock clock_;
  FakeMemoryPressure pressure_;
  testing::FakeWriterFactory fakes_;
  SerialQueue queue_{"com.vexmara.capture.samples"};
};

TEST_F(ScreenStreamSlotsTest, SlotsThatSlowGrabsLeaveWithoutAFrameAreExactlyTheDroppedOnes) {
  // A grab that takes 2.7 intervals leaves two slots without a frame: the next grab, 0.3 of an
  // interval before the third slot, stands for that one. 1.6 intervals leave one slot, 1.3 none
  // (the next grab comes a little late in its own slot), 4.2 three.
  const Outcome outcome = record(16, false, {{3, 2.7}, {6, 1.6}, {9, 1.3}, {12, 4.2}});
  EXPECT_EQ(outcome.frames, 16u);
  EXPECT_EQ(outcome.dropped, 6);
  EXPECT_EQ(outcome.emptySlots, outcome.dropped);
  EXPECT_EQ(outcome.repeated, 0);
}

TEST_F(ScreenStreamSlotsTest, AStillScreenDropsNothingWhileEveryGrabIsMade) {
  // Idle grabs, some slow but never past the middle of the next slot: each slot is repeated.
  const Outcome outcome = record(16, true, {{3, 1.3}, {6, 1.45}, {9, 0.8}});
  EXPECT_EQ(outcome.dropped, 0);
  EXPECT_EQ(outcome.repeated, 15);
  EXPECT_EQ(outcome.emptySlots, 0);
}

}  // namespace
}  // namespace vx::ScreenStreamSlotsTests
