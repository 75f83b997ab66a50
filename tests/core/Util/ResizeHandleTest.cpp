#include "core/Util/ResizeHandle.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ResizeHandle, ClockwiseFromTopLeftWithTheirPlaces) {
  using enum ResizeHandle;
  const std::pair<ResizeHandle, UnitPoint2> rows[] = {
      {topLeft, {0, 0}},     {top, {0.5, 0}},    {topRight, {1, 0}},   {right, {1, 0.5}},
      {bottomRight, {1, 1}}, {bottom, {0.5, 1}}, {bottomLeft, {0, 1}}, {left, {0, 0.5}},
  };
  ASSERT_EQ(allResizeHandles.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(allResizeHandles[i], rows[i].first);
    EXPECT_EQ(unit(rows[i].first), rows[i].second);
  }
}

}  // namespace
}  // namespace vx
