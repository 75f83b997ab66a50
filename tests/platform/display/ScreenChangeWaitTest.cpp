#include "platform/display/portal/ScreenChangeWait.h"

#include <gtest/gtest.h>

#include "support/LinkedPipeWireStream.h"

namespace vx::ScreenChangeWaitTests {
namespace {

using namespace std::chrono_literals;
using testing::LinkedStream;

// The wait for `changedAt` beside the test: -1 while it waits, then what it returned.
class Waiting {
 public:
  Waiting(LinkedStream& linked, std::chrono::nanoseconds changedAt)
      : thread_([this, &linked, changedAt] {
          outcome_ = ScreenChangeWait::waitForChange(*linked.stream, changedAt, linked.clock) ? 1 : 0;
        }) {}
  int outcome() const { return outcome_; }
  int join() {
    thread_.join();
    return outcome_;
  }

 private:
  std::atomic<int> outcome_ = -1;
  std::jthread thread_;
};

// A stream that ran while our countdown left the screen opens on a picture made after the change:
// not one made before it, nor the first made after it while the desktop may still send the next
// (it may have begun that first one before it knew), but that first one once it has stood alone
// for twice the desktop's pace (at least a while), or the one after it at once. Without any, the
// wait gives up at its longest. The clock stands still unless the test moves it, so a wait ends
// only where the pictures allow.
TEST(ScreenChangeWait, APictureMadeAfterTheChangeShowsItOnceAnotherFollowsOrItStandsAloneForTwiceThePace) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  // Times from the link's priming on, which its own pictures were stamped before.
  const auto start = linked.clock.now();
  const auto at = [&](std::chrono::nanoseconds since) { return start + since; };
  linked.clock.set(at(1s));
  linked.publishAndWait({.colour = 0xffff0000}, 1, 1);

  linked.clock.set(at(2s));
  {
    Waiting waiting(linked, at(2s));
    linked.publishAndWait({.colour = 0xff00ff00}, 2, 2);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1) << "the first picture made after the change was taken at once";
    linked.publishAndWait({.colour = 0xff0000ff}, 3, 3);
    EXPECT_EQ(waiting.join(), 1);
  }
  EXPECT_EQ(linked.stream->latestPicture()->sequence, linked.primed + 3);

  // A still screen: nothing follows the first picture made after the change, a tenth of a second
  // after the one before it.
  linked.clock.set(at(5s) - 100ms);
  linked.publishAndWait({.colour = 0xff00ffff}, 4, 4);
  linked.clock.set(at(5s));
  {
    Waiting waiting(linked, at(5s));
    linked.publishAndWait({.colour = 0xffffff00}, 5, 5);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1);
    linked.clock.advance(ScreenChangeWait::kSettleTime);
    EXPECT_EQ(waiting.join(), 1);
  }

  // A slow desktop, its pictures 0.6 s apart: the first made after the change may be followed by
  // the next that late, so it stands alone for twice that before it is taken, past the wait's
  // longest for a first picture.
  linked.clock.set(at(8s) - 600ms);
  linked.publishAndWait({.colour = 0xffff00ff}, 6, 6);
  linked.clock.set(at(8s));
  {
    Waiting waiting(linked, at(8s));
    linked.publishAndWait({.colour = 0xff808080}, 7, 7);
    linked.clock.advance(ScreenChangeWait::kSettleTime);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1) << "a lone picture was taken within the desktop's own pace";
    linked.clock.set(at(8s) + ScreenChangeWait::kLongestWait + 100ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1) << "the wait gave up on a picture made after the change";
    linked.clock.set(at(8s) + 1200ms);
    EXPECT_EQ(waiting.join(), 1);
  }

  linked.clock.set(at(10s));
  {
    Waiting waiting(linked, at(10s));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1);
    linked.clock.advance(ScreenChangeWait::kLongestWait);
    EXPECT_EQ(waiting.join(), 0);
  }
}

}  // namespace
}  // namespace vx::ScreenChangeWaitTests
