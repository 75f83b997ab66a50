#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/Util/ContentFit.h"
#include "core/Util/GeometryMath.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"

namespace vx::GeometryTests {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectRect(const RectF& actual, const RectF& expected, const std::string& label) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x) << label;
  EXPECT_DOUBLE_EQ(actual.y, expected.y) << label;
  EXPECT_DOUBLE_EQ(actual.width, expected.width) << label;
  EXPECT_DOUBLE_EQ(actual.height, expected.height) << label;
}

TEST(UnitPoint2, ArithmeticAndConversion) {
  const UnitPoint2 a{0.2, 0.4};
  const UnitPoint2 b{0.6, 0.0};
  EXPECT_EQ(UnitPoint2::center(), (UnitPoint2{0.5, 0.5}));
  EXPECT_EQ(UnitPoint2::lerp(a, b, 0.5), (UnitPoint2{0.4, 0.2}));
  // t is not clamped: values outside 0…1 extrapolate.
  const UnitPoint2 beyond = UnitPoint2::lerp(a, b, 2);
  EXPECT_DOUBLE_EQ(beyond.x, 1.0);
  EXPECT_DOUBLE_EQ(beyond.y, -0.4);
  EXPECT_DOUBLE_EQ((UnitPoint2{0, 0}).distance({0.3, 0.4}), 0.5);
  EXPECT_DOUBLE_EQ(b.distance(a), a.distance(b));
  EXPECT_EQ((UnitPoint2{-0.5, 1.5}).clamped(), (UnitPoint2{0, 1}));
  EXPECT_EQ((UnitPoint2{0.3, 0.7}).clamped(), (UnitPoint2{0.3, 0.7}));
  EXPECT_DOUBLE_EQ((a + b).x, 0.8);
  EXPECT_DOUBLE_EQ((a + b).y, 0.4);
  EXPECT_EQ(a.cgPoint(), (PointF{0.2, 0.4}));
}

TEST(GeometryHashing, NegativeZeroHashesLikeZero) {
  EXPECT_EQ(std::hash<UnitPoint2>{}({-0.0, 0.5}), std::hash<UnitPoint2>{}({0.0, 0.5}));
  EXPECT_EQ(std::hash<NormalizedRect>{}({0, -0.0, 1, 1}), std::hash<NormalizedRect>{}({0, 0, 1, 1}));
  EXPECT_NE(std::hash<NormalizedRect>{}({0, 0, 1, 2}), std::hash<NormalizedRect>{}({0, 0, 2, 1}));
}

TEST(Size2, EvenedTowardsZeroAspectAndConversion) {
  const struct {
    Size2 size;
    Size2 evened;
  } cases[] = {
      {{1921, 1081}, {1920, 1080}},
      {{1920, 1080}, {1920, 1080}},
      {{-3, 5}, {-2, 4}},
      {{1, -1}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.size.evened(), c.evened) << c.size.width << "x" << c.size.height;
  EXPECT_DOUBLE_EQ((Size2{1920, 1080}).aspect(), 16.0 / 9.0);
  EXPECT_TRUE(std::isinf((Size2{1920, 0}).aspect()));
  EXPECT_EQ((Size2{1920, 1080}).cgSize(), (SizeF{1920, 1080}));
}

TEST(NormalizedRect, AreaCenterAndClosedContainment) {
  const NormalizedRect r{0.2, 0.2, 0.5, 0.5};
  EXPECT_DOUBLE_EQ(r.area(), 0.25);
  EXPECT_EQ(r.center(), (UnitPoint2{0.45, 0.45}));
  const struct {
    UnitPoint2 p;
    bool inside;
  } points[] = {
      {{0.7, 0.7}, true},        {{0.2, 0.2}, true},   {{0.7, 0.2}, true},
      {{0.7000001, 0.5}, false}, {{0.5, 0.19}, false}, {{kNaN, 0.5}, false},
  };
  for (const auto& c : points) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;

  const NormalizedRect negative{0.5, 0.5, -0.1, 0.2};
  EXPECT_EQ(negative.area(), 0);
  for (UnitPoint2 p : {UnitPoint2{0.45, 0.6}, UnitPoint2{0.5, 0.6}, UnitPoint2{0.4, 0.6}})
    EXPECT_FALSE(negative.contains(p)) << p.x;
  EXPECT_EQ((NormalizedRect{0, 0, kNaN, 1}).area(), 0);
}

TEST(GeometryJSON, RoundTripsKeepTheirKeys) {
  EXPECT_EQ(encodeJSON(UnitPoint2{0.5, 0.25}).value(), R"({"x":0.5,"y":0.25})");
  EXPECT_EQ(encodeJSON(Size2{1920, 1080}).value(), R"({"height":1080,"width":1920})");
  EXPECT_EQ(encodeJSON(NormalizedRect{0.1, 0.2, 0.5, 1}).value(),
            R"({"height":1,"width":0.5,"x":0.1,"y":0.2})");
  EXPECT_EQ(encodeJSON(ContentFit::stretch).value(), R"("stretch")");

  EXPECT_EQ(decodeJSON<UnitPoint2>(R"({"x":0.5,"y":-0.25,"z":9})").value(), (UnitPoint2{0.5, -0.25}));
  EXPECT_EQ(decodeJSON<Size2>(R"({"width":1921,"height":1081})").value(), (Size2{1921, 1081}));
  EXPECT_EQ(decodeJSON<NormalizedRect>(R"({"x":0,"y":0,"width":-1,"height":2})").value(),
            (NormalizedRect{0, 0, -1, 2}));
  EXPECT_EQ(decodeJSON<ContentFit>(R"("fill")").value(), ContentFit::fill);
}

TEST(GeometryJSON, MissingKeysWrongTypesAndUnknownCasesFail) {
  EXPECT_FALSE(decodeJSON<UnitPoint2>(R"({"x":0.5})"));
  EXPECT_FALSE(decodeJSON<UnitPoint2>(R"({"x":0.5,"y":null})"));
  EXPECT_FALSE(decodeJSON<UnitPoint2>(R"({"x":"0.5","y":0})"));
  EXPECT_FALSE(decodeJSON<UnitPoint2>(R"([0.5,0.5])"));
  EXPECT_FALSE(decodeJSON<Size2>(R"({"width":1920.5,"height":1080})"));
  EXPECT_FALSE(decodeJSON<Size2>(R"({"width":1920})"));
  EXPECT_FALSE(decodeJSON<NormalizedRect>(R"({"x":0,"y":0,"width":1})"));
  const auto fit = decodeJSON<ContentFit>(R"("Fill")");
  ASSERT_FALSE(fit);
  EXPECT_EQ(fit.error().kind, DecodingError::Kind::dataCorrupted);
}

TEST(ContentFit, CasesInPickerOrderWithDisplayNames) {
  const auto cases = allCases<ContentFit>();
  ASSERT_EQ(cases.size(), 3u);
  const char* raw[] = {"fit", "fill", "stretch"};
  const char* shown[] = {"Fit", "Fill", "Stretch"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), raw[i]);
    EXPECT_EQ(displayName(cases[i]), shown[i]);
    EXPECT_EQ(enumFromRaw<ContentFit>(raw[i]), cases[i]);
  }
}

TEST(GeometryMath, ClampZoomCenterKeepsTheWindowInsideTheFrame) {
  const struct {
    UnitPoint2 center;
    double scale;
    UnitPoint2 expected;
  } cases[] = {
      {{0.1, 0.95}, 2, {0.25, 0.75}}, {{0.6, 0.4}, 2, {0.6, 0.4}},    {{-3, 7}, 4, {0.125, 0.875}},
      {{0.1, 0.95}, 1, {0.5, 0.5}},   {{0.9, 0.05}, 0.5, {0.5, 0.5}}, {{0.9, 0.05}, kNaN, {0.5, 0.5}},
      {{0.9, 0.05}, -2, {0.5, 0.5}},
  };
  for (const auto& c : cases) {
    const UnitPoint2 r = GeometryMath::clampZoomCenter(c.center, c.scale);
    EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.center.x << " at " << c.scale;
    EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.center.y << " at " << c.scale;
  }
}

TEST(GeometryMath, ResizeKeepsTheOppositeEdges) {
  const struct {
    const char* label;
    RectF rect;
    ResizeHandle handle;
    SizeF by;
    double minimumSide;
    bool keepsAspect;
    RectF expected;
  } cases[] = {
      {"corner", {100, 100, 200, 100}, ResizeHandle::topLeft, {50, 30}, 20, false, {150, 130, 150, 70}},
      {"corner past the minimum",
       {100, 100, 200, 100},
       ResizeHandle::topLeft,
       {190, 0},
       20,
       false,
       {280, 100, 20, 100}},
      {"negative rect read standardised",
       {300, 200, -200, -100},
       ResizeHandle::topLeft,
       {50, 30},
       20,
       false,
       {150, 130, 150, 70}},
      {"bottom right",
       {100, 100, 200, 100},
       ResizeHandle::bottomRight,
       {-50, 20},
       20,
       false,
       {100, 100, 150, 120}},
      {"edge ignores the other axis",
       {0, 0, 100, 100},
       ResizeHandle::bottom,
       {40, 10},
       20,
       false,
       {0, 0, 100, 110}},
      {"right edge past its opposite",
       {0, 0, 100, 100},
       ResizeHandle::right,
       {-150, 0},
       20,
       false,
       {0, 0, 20, 100}},
      {"square from the right edge",
       {0, 0, 100, 100},
       ResizeHandle::right,
       {50, 0},
       20,
       true,
       {0, 0, 150, 150}},
      {"square from the top edge",
       {0, 0, 100, 100},
       ResizeHandle::top,
       {0, -20},
       20,
       true,
       {0, -20, 120, 120}},
      {"square from a corner ignores proportions",
       {0, 0, 200, 100},
       ResizeHandle::bottomLeft,
       {10, 10},
       20,
       true,
       {10, 0, 190, 190}},
      {"undefined drag gives the minimum",
       {0, 0, 100, 100},
       ResizeHandle::topRight,
       {kNaN, kNaN},
       20,
       false,
       {0, 80, 20, 20}},
  };
  for (const auto& c : cases) {
    expectRect(GeometryMath::resize(c.rect, c.handle, c.by, c.minimumSide, c.keepsAspect), c.expected,
               c.label);
  }
}

TEST(GeometryMath, ContentRectPlacesThePictureInCanvasPixels) {
  const Size2 wide{1920, 1080};
  const Size2 square{1080, 1080};
  const UnitPoint2 middle{0.5, 0.5};
  const struct {
    const char* label;
    Size2 source;
    Size2 canvas;
    ContentFit fit;
    UnitPoint2 focus;
    double inset;
    RectF expected;
  } cases[] = {
      {"fit", wide, square, ContentFit::fit, middle, 0, {0, 236.25, 1080, 607.5}},
      {"fit with inset centres in the whole canvas",
       wide,
       square,
       ContentFit::fit,
       middle,
       0.1,
       {108, 297, 864, 486}},
      {"fill centred", wide, square, ContentFit::fill, middle, 0, {-420, 0, 1920, 1080}},
      {"fill focus left", wide, square, ContentFit::fill, {0, 0.5}, 0, {0, 0, 1920, 1080}},
      {"fill focus right", wide, square, ContentFit::fill, {1, 0.5}, 0, {-840, 0, 1920, 1080}},
      {"fill focus clamped", wide, square, ContentFit::fill, {-2, 9}, 0, {0, 0, 1920, 1080}},
      {"fill with inset centres the short axis",
       wide,
       square,
       ContentFit::fill,
       {0.5, 0},
       0.1,
       {-228, 108, 1536, 864}},
      {"stretch", wide, square, ContentFit::stretch, middle, 0.1, {108, 108, 864, 864}},
      {"no source width", {0, 1080}, square, ContentFit::fit, middle, 0, {}},
      {"negative source height", {1920, -1}, square, ContentFit::stretch, middle, 0, {}},
      {"no canvas height", wide, {1080, 0}, ContentFit::fill, middle, 0, {}},
      {"inset of half", wide, square, ContentFit::fit, middle, 0.5, {}},
      {"inset beyond half", wide, square, ContentFit::stretch, middle, 0.7, {}},
      {"undefined inset", wide, square, ContentFit::fit, middle, kNaN, {}},
  };
  for (const auto& c : cases) {
    expectRect(GeometryMath::contentRect(c.source, c.canvas, c.fit, c.focus, c.inset), c.expected, c.label);
  }
}

}  // namespace
}  // namespace vx::GeometryTests
