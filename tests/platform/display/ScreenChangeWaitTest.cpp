#include "platform/display/portal/ScreenChangeWait.h"

#include <gtest/gtest.h>

#include "platform/display/ScreenPatch.h"
#include "support/LinkedPipeWireStream.h"

namespace vx::ScreenChangeWaitTests {
namespace {

using namespace std::chrono_literals;
using testing::LinkedStream;

// The wait for `changedAt` beside the test: -1 while it waits, then what it returned.
class Waiting {
 public:
  Waiting(LinkedStream& linked, std::chrono::nanoseconds changedAt, std::vector<ScreenPatch> patches = {})
      : thread_([this, &linked, changedAt, patches = std::move(patches)] {
          outcome_ =
              ScreenChangeWait::waitForChange(*linked.stream, changedAt, linked.clock, patches) ? 1 : 0;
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

// Where our window's new drawing reaches the desktop after its change (XWayland's windows), the
// pictures the times allow still show the old one: the wait goes on until a picture shows the
// drawing, past the longest wait for a first picture, or, where none does, takes the pictures'
// times alone at its longest for the drawing.
TEST(ScreenChangeWait, WhereOurWindowsDrawingIsKnownThePictureShowsItToo) {
  VX_REQUIRE_TEST_PIPEWIRE();
  LinkedStream linked;
  ASSERT_TRUE(linked.stream);
  // The bar's new row: a white mark of 20 × 10 on its dark ground, drawn at 100, 100.
  PixelBuffer drawn = PixelBuffer::make(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = drawn.bytes.data() + y * drawn.bytesPerRow + x * 4;
      const bool mark = x >= 10 && x < 30 && y >= 5 && y < 15;
      p[0] = p[1] = p[2] = mark ? 255 : 0;
      p[3] = 255;
    }
  const std::vector<ScreenPatch> patches{
      {.x = 100, .y = 100, .pixels = std::make_shared<const PixelBuffer>(drawn)}};
  const testing::ProducedRect oldRow{.x = 40, .y = 30, .width = 20, .height = 10, .colour = 0xffffffff};
  const testing::ProducedRect newRow{.x = 110, .y = 105, .width = 20, .height = 10, .colour = 0xffffffff};
  const auto start = linked.clock.now();
  const auto at = [&](std::chrono::nanoseconds since) { return start + since; };
  linked.clock.set(at(1s));
  linked.publishAndWait({.colour = 0xff000000, .rect = oldRow}, 1, 1);

  linked.clock.set(at(2s));
  {
    Waiting waiting(linked, at(2s), patches);
    linked.publishAndWait({.colour = 0xff101010, .rect = oldRow}, 2, 2);
    linked.clock.advance(100ms);
    linked.publishAndWait({.colour = 0xff202020, .rect = oldRow}, 3, 3);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1) << "a picture of the old row was taken";
    linked.clock.advance(100ms);
    linked.publishAndWait({.colour = 0xff202020, .rect = newRow}, 4, 4);
    EXPECT_EQ(waiting.join(), 1);
  }

  linked.clock.set(at(5s));
  {
    Waiting waiting(linked, at(5s), patches);
    linked.publishAndWait({.colour = 0xff101010, .rect = oldRow}, 5, 5);
    linked.clock.advance(100ms);
    linked.publishAndWait({.colour = 0xff202020, .rect = oldRow}, 6, 6);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1);
    // A busy desktop's picture of the new drawing comes well after those its times allow.
    linked.clock.set(at(5s) + ScreenChangeWait::kLongestWait + 100ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(waiting.outcome(), -1) << "the wait took the old row a second after the change";
    linked.clock.set(at(5s) + ScreenChangeWait::kLongestDrawingWait);
    EXPECT_EQ(waiting.join(), 0) << "the wait did not end at its longest";
  }
}

}  // namespace
}  // namespace vx::ScreenChangeWaitTests
