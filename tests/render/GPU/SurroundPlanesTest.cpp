// The CPU's surround works out its rows in whole runs of columns and reads the clip's cover only
// near the clip: an area's planes must be the very bytes of the same pixels drawn as part of a
// wider or taller area, whatever its width and wherever it lies beside the clip, its border and
// its shadow. (Its codes against the surround's program are KernelSetTest's.)

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/SurroundPlanes.h"

namespace vx {
namespace surround_planes_tests {

constexpr int kWidth = 1920, kHeight = 1080;

// A polished 1080p frame's look over the mesh: margin, rounded corners, a border and a wide shadow.
CompositeUniforms meshLook(float time) {
  CompositeUniforms u;
  u.canvasSize = {kWidth, kHeight};
  u.bgMode = 3;
  u.bgColor0 = {0.1f, 0.2f, 0.5f, 1};
  u.bgColor1 = {0.8f, 0.3f, 0.4f, 1};
  u.bgColor2 = {0.2f, 0.7f, 0.3f, 1};
  u.bgColor3 = {0.9f, 0.9f, 0.1f, 1};
  u.clipOrigin = u.contentOrigin = {101.76f, 57.24f};
  u.clipSize = u.contentSize = {1716.48f, 965.52f};
  u.cornerRadius = 20.6f;
  u.borderWidth = 1.4f;
  u.borderColor = {1, 1, 1, 0.6f};
  u.shadowRadius = 60.1f;
  u.shadowOffsetY = 20.6f;
  u.shadowOpacity = 0.38f;
  u.shadowColor = {0, 0, 0, 1};
  u.time = time;
  return u;
}

// The bytes of `inner` (within `outer`) cut from planes drawn over `outer`.
InteriorPlanes::Planes cut(const InteriorPlanes::Planes& outer, const PixelArea& from,
                           const PixelArea& inner) {
  InteriorPlanes::Planes out;
  out.width = inner.width;
  out.height = inner.height;
  const auto row = [](const std::vector<std::uint8_t>& plane, int width, int x, int y, int n) {
    const auto at = plane.begin() + static_cast<std::ptrdiff_t>(y) * width + x;
    return std::vector<std::uint8_t>(at, at + n);
  };
  for (int y = 0; y < inner.height; ++y) {
    const auto bytes = row(outer.luma, outer.width, inner.x - from.x, inner.y - from.y + y, inner.width);
    out.luma.insert(out.luma.end(), bytes.begin(), bytes.end());
  }
  for (int y = 0; y < inner.height / 2; ++y) {
    const int x = (inner.x - from.x) / 2, at = (inner.y - from.y) / 2 + y;
    const auto cb = row(outer.cb, outer.width / 2, x, at, inner.width / 2);
    const auto cr = row(outer.cr, outer.width / 2, x, at, inner.width / 2);
    out.cb.insert(out.cb.end(), cb.begin(), cb.end());
    out.cr.insert(out.cr.end(), cr.begin(), cr.end());
  }
  return out;
}

TEST(SurroundPlanes, AnAreaIsTheSameBytesAsThosePixelsOfAWiderArea) {
  struct Case {
    const char* name;
    PixelArea area;
  };
  const Case cases[] = {
      {"the column left of the picture", {0, 56, 102, 968}},
      {"the column right of it", {1818, 56, 102, 968}},
      {"two pixels beside the clip's edge", {100, 56, 2, 968}},
      {"a run and two pixels over the shadow's end", {6, 300, 34, 40}},
      {"the rows above it, in the shadow's reach", {0, 0, 1920, 56}},
      {"the rows below it, all in the shadow", {0, 1024, 1920, 56}},
      {"part of a row beside a corner", {66, 40, 130, 36}},
      {"far from the clip", {300, 0, 66, 14}},
  };
  for (const float time : {0.0f, 7.3f}) {
    const CompositeUniforms u = meshLook(time);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The same pixels inside whole rows, or inside whole columns for the rows across.
      const PixelArea wider = c.area.width == kWidth ? PixelArea{0, 0, kWidth, kHeight}
                                                     : PixelArea{0, c.area.y, kWidth, c.area.height};
      InteriorPlanes::Planes alone, within;
      ASSERT_TRUE(SurroundPlanes::draw(u, c.area, alone));
      ASSERT_TRUE(SurroundPlanes::draw(u, wider, within));
      const InteriorPlanes::Planes expected = cut(within, wider, c.area);
      EXPECT_EQ(alone.luma, expected.luma);
      EXPECT_EQ(alone.cb, expected.cb);
      EXPECT_EQ(alone.cr, expected.cr);
    }
  }
}

// Columns two pixels wide at every place across the margin and the shadow's reach beside it: each
// is drawn with cover or without it as a whole, so that any column the cover's bounds left out
// would show.
TEST(SurroundPlanes, EveryNarrowColumnBesideTheClipIsThePixelsOfItsRows) {
  const CompositeUniforms u = meshLook(3.1f);
  const PixelArea rows{0, 40, kWidth, 1000};
  InteriorPlanes::Planes within, alone;
  ASSERT_TRUE(SurroundPlanes::draw(u, rows, within));
  for (const int from : {0, 1818}) {
    for (int x = from; x < from + 102; x += 2) {
      const PixelArea column{x, rows.y, 2, rows.height};
      ASSERT_TRUE(SurroundPlanes::draw(u, column, alone));
      const InteriorPlanes::Planes expected = cut(within, rows, column);
      EXPECT_EQ(alone.luma, expected.luma) << "column " << x;
      EXPECT_EQ(alone.cb, expected.cb) << "column " << x;
    }
  }
}

}  // namespace surround_planes_tests
}  // namespace vx
