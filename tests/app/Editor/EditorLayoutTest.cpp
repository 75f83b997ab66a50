// The editor window's measures: where the inspector folds and the rail narrows, and the timeline's
// height over export shapes, zero export sides and a preview column without room.

#include "app/Editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace vx::editor_layout_tests {

using namespace EditorLayout;

TEST(EditorLayout, ThresholdsOfTheInspectorAndTheRail) {
  EXPECT_FALSE(foldsInspector(1080));
  EXPECT_TRUE(foldsInspector(1079));
  EXPECT_EQ(railWidth(1050), 82);
  EXPECT_EQ(railWidth(1049), 72);
  EXPECT_TRUE(showsInspector(1080, false));
  EXPECT_FALSE(showsInspector(1079, false));
  EXPECT_TRUE(showsInspector(900, true));
  EXPECT_EQ(inspectorWidth(1440, false), 302.4);
  EXPECT_EQ(inspectorWidth(1200, false), 280) << "held to 280 at the low end";
  EXPECT_EQ(inspectorWidth(2000, false), 340);
  EXPECT_EQ(inspectorWidth(1000, false), 0);
  EXPECT_EQ(inspectorWidth(1000, true), 280);
}

TEST(EditorLayout, TimelineHeight) {
  struct Case {
    double w, h;
    bool flag;
    std::optional<Size2> size;
    double expected;
  };
  const Case cases[] = {
      // 1440 × 870, 16:9 export: the preview needs (1440 − 82 − 302.4 − 28) / (16/9) + 28.
      {1440, 870, false, Size2{1920, 1080}, 870 - 89 - ((1440 - 82 - 302.4 - 28) * 9 / 16 + 28)},
      // A tall area: capped at the base height 0.22 × H, within 160…268.
      {1000, 2000, false, Size2{1920, 1080}, 268},
      // An export taller than wide (ratio below 0.95) starts from 0.15 × H, a square one from 0.22 × H.
      {1440, 1500, false, Size2{900, 1000}, 225},
      {1440, 1500, false, Size2{1000, 1000}, 268},
      {1440, 1400, false, Size2{1080, 1920}, 160},
      // No room left: never below 160.
      {1440, 500, false, Size2{1920, 1080}, 160},
      // No project: 16:9 and 0.22 × H.
      {1440, 1000, false, std::nullopt, 220},
      // Zero or negative export sides: the base height (0.15 × H, as an aspect of 0 is below 0.95).
      {1440, 1200, false, Size2{0, 1080}, 180},
      {1440, 1200, false, Size2{1920, 0}, 180},
      {1440, 1200, false, Size2{-4, 1080}, 180},
      // No width for the preview column: the base height.
      {300, 1000, true, Size2{1920, 1080}, 220},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(timelineHeight(c.w, c.h, c.flag, c.size), c.expected) << c.w << " x " << c.h;
  }
  const double tall = timelineHeight(1440, 1400, false, Size2{1080, 1920});
  EXPECT_GE(tall, kTimelineMin);
  EXPECT_LE(timelineHeight(1440, 1400, false, Size2{1080, 1080}), 268);
}

// The lanes that hold something are shown whole where the window has room: the timeline grows to
// them past the height the preview's shape gave it, up to 268 and never into the preview's last
// 240 points; it never shrinks for them.
TEST(EditorLayout, TheTimelineGrowsToShowItsFilledLanes) {
  const double fitted = timelineHeight(1440, 870, false, Size2{1920, 1080});
  ASSERT_LT(fitted, 200);
  struct Case {
    double h;
    std::optional<double> lanes;
    double expected;
  };
  const Case cases[] = {
      {870, std::nullopt, fitted},
      {870, 100, fitted},
      {870, 222, 222},
      {870, 400, 268},
      // A short window: what the preview's floor leaves, and never below 160.
      {500, 222, 500 - 89 - 240},
      {400, 222, 160},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(timelineHeight(1440, c.h, false, Size2{1920, 1080}, c.lanes), c.expected)
        << c.h << " for lanes of " << c.lanes.value_or(-1);
}

// The rail's five runs of 1, 3, 2, 2 and 1 buttons need 568 points with the full gaps: 24 of
// padding, 9 buttons of 52, 4 gaps of 2 inside the runs, 4 separators and 8 gaps of 8.
TEST(EditorLayout, RailGapsGiveWayBeforeTheButtonsDo) {
  const int groups[] = {1, 3, 2, 2, 1};
  struct Case {
    double height;
    RailGaps expected;
  };
  const Case cases[] = {
      {900, {12, 8}},
      {568, {12, 8}},
      {560, {8, 8}},         // the padding gives its share first
      {552, {4, 8}},
      {534, {4, 5.75}},      // then the gaps between runs: the editor at 900 × 600 under a menu bar
      {400, {4, 2}},         // never below 4 and 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(railGaps(c.height, groups), c.expected) << c.height;
  }
  EXPECT_EQ(railGaps(100, {}), kRailGaps);
}

}  // namespace vx::editor_layout_tests
