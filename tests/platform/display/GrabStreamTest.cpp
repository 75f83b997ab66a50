// The paced grab stream against a fake grabber and a clock moved by hand.
#include "platform/display/GrabStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/ManualClock.h"
#include "support/FakeScreenGrabber.h"

namespace vx::GrabStreamTests {
namespace {

using namespace std::chrono_literals;

// The stream's thread may be slow to run on a busy machine; what it must do, it does eventually.
template <class Predicate>
bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

class GrabStreamTest : public ::testing::Test {
 protected:
  std::unique_ptr<GrabStream> start(std::function<bool()> wantsFrame = {}) {
    auto grabber = fake_.open({.width = 8, .height = 8});
    EXPECT_TRUE(grabber);
    return GrabStream::start(std::move(*grabber), 100ms, clock_,
                             {.onFrame =
                                  [this](ScreenFrame frame) {
                                    std::scoped_lock hold(mutex_);
                                    frames_.push_back(frame.status);
                                    missed_.push_back(frame.missedSlots);
                                  },
                              .onStop =
                                  [this](GrabError error) {
                                    std::scoped_lock hold(mutex_);
                                    stops_.push_back(error);
                                  },
                              .wantsFrame = std::move(wantsFrame)});
  }
  std::size_t frames() {
    std::scoped_lock hold(mutex_);
    return frames_.size();
  }
  std::vector<GrabError> stops() {
    std::scoped_lock hold(mutex_);
    return stops_;
  }

  ManualClock clock_;
  FakeScreenGrabber fake_{clock_};
  std::mutex mutex_;
  std::vector<FrameStatus> frames_;
  std::vector<std::int64_t> missed_;
  std::vector<GrabError> stops_;
};

TEST_F(GrabStreamTest, GrabsAtOnceThenOncePerIntervalSkippingMissedOnes) {
  fake_.queue(fake_.solidFrame(1, 2, 3));
  auto stream = start();
  ASSERT_TRUE(eventually([&] { return frames() == 1; }));
  EXPECT_EQ(frames_[0], FrameStatus::complete);
  ASSERT_TRUE(clock_.waitForSleepers());
  clock_.advance(100ms);
  ASSERT_TRUE(eventually([&] { return frames() == 2; }));
  // Half a second late: one grab for the five slots that fell due, counting the four it stands in for.
  ASSERT_TRUE(clock_.waitForSleepers());
  clock_.advance(500ms);
  ASSERT_TRUE(eventually([&] { return frames() == 3; }));
  // Asleep towards the next slot: nothing more was grabbed on the way.
  ASSERT_TRUE(clock_.waitForSleepers());
  EXPECT_EQ(frames(), 3u);
  {
    std::scoped_lock hold(mutex_);
    EXPECT_EQ(missed_, (std::vector<std::int64_t>{0, 0, 4}));
  }
  stream->stop();
  EXPECT_FALSE(stream->hasFailed());
  EXPECT_TRUE(stops().empty());
}

TEST_F(GrabStreamTest, AGrabMoreThanHalfAnIntervalLateStandsForTheNextSlot) {
  auto stream = start();
  ASSERT_TRUE(eventually([&] { return frames() == 1; }));
  // 0.6 of an interval late: nearer to the slot after, so its own slot is lost.
  ASSERT_TRUE(clock_.waitForSleepers());
  clock_.advance(160ms);
  ASSERT_TRUE(eventually([&] { return frames() == 2; }));
  // The next slot is the one after that, which it reaches 0.4 late: still its own.
  ASSERT_TRUE(clock_.waitForSleepers());
  clock_.advance(180ms);
  ASSERT_TRUE(eventually([&] { return frames() == 3; }));
  ASSERT_TRUE(clock_.waitForSleepers());
  std::scoped_lock hold(mutex_);
  EXPECT_EQ(missed_, (std::vector<std::int64_t>{0, 1, 0}));
}

TEST_F(GrabStreamTest, NoGrabIsMadeWhileTheConsumerWantsNoneAndTheNextFrameCountsThoseSlots) {
  std::atomic<bool> wanted{false};
  auto stream = start([&] { return wanted.load(); });
  for (int i = 0; i < 3; ++i) {
    // Each slot is declined before the stream sleeps towards the next.
    ASSERT_TRUE(clock_.waitForSleepers());
    clock_.advance(100ms);
  }
  ASSERT_TRUE(clock_.waitForSleepers());
  EXPECT_EQ(fake_.grabCount(), 0u);
  wanted = true;
  clock_.advance(100ms);
  ASSERT_TRUE(eventually([&] { return frames() == 1; }));
  std::scoped_lock hold(mutex_);
  // The first slot and the three after it.
  EXPECT_EQ(missed_, (std::vector<std::int64_t>{4}));
}

TEST_F(GrabStreamTest, AFailedGrabEndsTheStreamWithOneStop) {
  fake_.queue(std::unexpected(GrabError::targetGone()));
  auto stream = start();
  ASSERT_TRUE(eventually([&] { return !stops().empty(); }));
  // The stream's thread has ended: nobody waits on the clock, whatever it shows.
  clock_.advance(1s);
  EXPECT_FALSE(clock_.waitForSleepers(1, 0ms));
  stream->stop();
  EXPECT_EQ(stops(), std::vector<GrabError>{GrabError::targetGone()});
  EXPECT_EQ(frames(), 0u);
  EXPECT_TRUE(stream->hasFailed());
  EXPECT_EQ(fake_.grabCount(), 1u);
}

}  // namespace
}  // namespace vx::GrabStreamTests
