// The paced grab stream against a fake grabber and a clock moved by hand.
#include "platform/display/GrabStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/ManualClock.h"
#include "platform/display/FakeScreenGrabber.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

template <class Predicate>
bool eventually(Predicate done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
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
  // Half a second late: one grab, not five.
  ASSERT_TRUE(clock_.waitForSleepers());
  clock_.advance(500ms);
  ASSERT_TRUE(eventually([&] { return frames() == 3; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(frames(), 3u);
  stream->stop();
  EXPECT_FALSE(stream->hasFailed());
  EXPECT_TRUE(stops().empty());
}

TEST_F(GrabStreamTest, NoGrabIsMadeWhileTheConsumerWantsNone) {
  std::atomic<bool> wanted{false};
  auto stream = start([&] { return wanted.load(); });
  for (int i = 0; i < 3; ++i) clock_.advance(100ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(fake_.grabCount(), 0u);
  wanted = true;
  clock_.advance(100ms);
  EXPECT_TRUE(eventually([&] { return frames() == 1; }));
}

TEST_F(GrabStreamTest, AFailedGrabEndsTheStreamWithOneStop) {
  fake_.queue(std::unexpected(GrabError::targetGone()));
  auto stream = start();
  ASSERT_TRUE(eventually([&] { return !stops().empty(); }));
  clock_.advance(1s);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stops(), std::vector<GrabError>{GrabError::targetGone()});
  EXPECT_EQ(frames(), 0u);
  EXPECT_TRUE(stream->hasFailed());
  EXPECT_EQ(fake_.grabCount(), 1u);
}

}  // namespace
}  // namespace vx
