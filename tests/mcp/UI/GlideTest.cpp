#include "mcp/UI/Glide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx {
namespace {

TEST(GlidePath, BowsSidewaysAndEndsExactlyOnTheTarget) {
  const std::vector<UIPoint> path = Glide::path({0, 0}, {100, 0}, 4);
  ASSERT_EQ(path.size(), 4u);
  // The bow is 6 points along (0, 1).
  EXPECT_DOUBLE_EQ(path[0].x, 6.25);
  EXPECT_NEAR(path[0].y, 6 * std::sqrt(0.5), 1e-12);
  EXPECT_DOUBLE_EQ(path[1].x, 50);
  EXPECT_DOUBLE_EQ(path[1].y, 6);
  EXPECT_DOUBLE_EQ(path[2].x, 93.75);
  EXPECT_NEAR(path[2].y, 4.2426406871, 1e-9);
  EXPECT_EQ(path[3], (UIPoint{100, 0}));
}

TEST(GlidePath, BowIsCappedAtFortyPoints) {
  const std::vector<UIPoint> path = Glide::path({0, 0}, {0, 2000}, 2);
  ASSERT_EQ(path.size(), 2u);
  // The side direction of a downward glide is (−1, 0).
  EXPECT_DOUBLE_EQ(path[0].x, -40);
  EXPECT_DOUBLE_EQ(path[0].y, 1000);
}

TEST(GlidePath, FewStepsGiveOnlyTheTarget) {
  for (int steps : {-3, 0, 1}) {
    EXPECT_EQ(Glide::path({3, 4}, {10, 20}, steps), (std::vector<UIPoint>{{10, 20}})) << steps;
  }
}

TEST(GlidePath, GlideToItselfStaysPut) {
  EXPECT_EQ(Glide::path({7, 8}, {7, 8}, 3), (std::vector<UIPoint>(3, UIPoint{7, 8})));
}

}  // namespace
}  // namespace vx
