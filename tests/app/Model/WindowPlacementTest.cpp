#include "app/Model/WindowPlacement.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A 1920 × 1080 screen with a 40-point panel at the bottom.
constexpr RectF kWorkArea{0, 0, 1920, 1040};

TEST(WindowPlacement, AFrameKeepsWithinTheWorkArea) {
  struct Case {
    const char* what;
    RectF frame;
    RectF placed;
  };
  const Case cases[] = {
      {"within: left where it is", {100, 50, 1440, 900}, {100, 50, 1440, 900}},
      {"placed low, its bottom under the panel", {480, 215, 1442, 906}, {478, 134, 1442, 906}},
      {"above and left of the screen", {-30, -10, 800, 600}, {0, 0, 800, 600}},
      {"taller than the work area", {0, 0, 1442, 1100}, {0, 0, 1442, 1040}},
      {"wider and taller", {-5, 20, 2000, 1200}, {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowPlacement::within(c.frame, kWorkArea), c.placed);
  }
  // No work area to keep to: as it is.
  EXPECT_EQ(WindowPlacement::within({10, 10, 100, 100}, {}), (RectF{10, 10, 100, 100}));
  // A work area that does not start at the origin (a panel on the left).
  EXPECT_EQ(WindowPlacement::within({0, 0, 400, 300}, {64, 0, 1856, 1080}), (RectF{64, 0, 400, 300}));
}

TEST(WindowPlacement, ASheetIsCentredOnItsWindowWithinTheWorkArea) {
  EXPECT_EQ(WindowPlacement::centredOn({420, 300}, {240, 80, 1440, 880}, kWorkArea),
            (RectF{750, 370, 420, 300}));
  // A window partly off the work area: the sheet stays on it.
  EXPECT_EQ(WindowPlacement::centredOn({420, 300}, {1600, 900, 600, 400}, kWorkArea),
            (RectF{1500, 740, 420, 300}));
}

}  // namespace
}  // namespace vx
