#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/CanvasLayout.h"

namespace vx {
namespace {

using A = SplitArrangement;

TEST(SplitArrangement, CasesAndTheirAxes) {
  std::string listed;
  for (A a : allCases<A>()) {
    listed += std::string(rawValue(a)) + "=" + std::string(displayName(a)) +
              (isStacked(a) ? " stacked" : " side") + (cameraIsFirst(a) ? " first;" : " second;");
  }
  EXPECT_EQ(listed,
            "cameraTop=Camera on top stacked first;cameraBottom=Camera below stacked second;"
            "cameraLeft=Camera left side first;cameraRight=Camera right side second;");
  EXPECT_EQ(enumFromRaw<A>("cameraLeft"), A::cameraLeft);
  EXPECT_FALSE(enumFromRaw<A>("CameraLeft"));
}

TEST(CanvasLayout, CameraFractionIsClampedWhenRead) {
  struct Case {
    CanvasLayout layout;
    double fraction;
  };
  const Case cases[] = {
      {CanvasLayout::split(A::cameraLeft, 0.05), 0.15},
      {CanvasLayout::split(A::cameraLeft, 0.9), 0.6},
      {CanvasLayout::split(A::cameraLeft, 0.4), 0.4},
      {CanvasLayout::split(A::cameraLeft, std::nan("")), 0.15},
      {CanvasLayout::single(), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.layout.cameraFraction(), c.fraction) << c.layout.storedCameraFraction();
  EXPECT_EQ(CanvasLayout::split(A::cameraLeft, 0.9).storedCameraFraction(), 0.9);
  EXPECT_FALSE(CanvasLayout::single().arrangement());
  EXPECT_EQ(CanvasLayout::split(A::cameraBottom, 0.3).arrangement(), A::cameraBottom);
}

TEST(CanvasLayout, StockSplits) {
  EXPECT_EQ(CanvasLayout::defaultSplit(), CanvasLayout::split(A::cameraTop, 0.32));
  EXPECT_EQ(CanvasLayout::suggestedSplit({1920, 1080}), CanvasLayout::split(A::cameraRight, 0.36));
  EXPECT_EQ(CanvasLayout::suggestedSplit({1080, 1920}), CanvasLayout::split(A::cameraTop, 0.32));
  EXPECT_EQ(CanvasLayout::suggestedSplit({1080, 1080}), CanvasLayout::split(A::cameraTop, 0.32));
}

TEST(CanvasLayout, EqualityUsesTheStoredFraction) {
  EXPECT_NE(CanvasLayout::split(A::cameraLeft, 0.9), CanvasLayout::split(A::cameraLeft, 0.7));
  EXPECT_NE(CanvasLayout::split(A::cameraLeft, 0.3), CanvasLayout::split(A::cameraRight, 0.3));
  EXPECT_NE(CanvasLayout::single(), CanvasLayout::split(A::cameraTop, 0));
  const CanvasLayout zero = CanvasLayout::split(A::cameraTop, 0.0);
  const CanvasLayout negativeZero = CanvasLayout::split(A::cameraTop, -0.0);
  EXPECT_EQ(zero, negativeZero);
  EXPECT_EQ(std::hash<CanvasLayout>{}(zero), std::hash<CanvasLayout>{}(negativeZero));
  const std::unordered_set<CanvasLayout> set = {CanvasLayout::single(), CanvasLayout::defaultSplit(),
                                                CanvasLayout::split(A::cameraTop, 0.33)};
  EXPECT_EQ(set.size(), 3u);
}

TEST(CanvasLayoutJSON, ReadsItsOwnKeys) {
  struct Case {
    const char* text;
    CanvasLayout expected;
  };
  const Case cases[] = {
      {"{}", CanvasLayout::single()},
      {R"({"kind":null,"arrangement":"cameraLeft"})", CanvasLayout::single()},
      {R"({"kind":"single"})", CanvasLayout::single()},
      {R"({"kind":"split"})", CanvasLayout::split(A::cameraTop, 0.32)},
      {R"({"kind":"split","arrangement":null,"cameraFraction":null})",
       CanvasLayout::split(A::cameraTop, 0.32)},
      {R"({"kind":"split","arrangement":"cameraRight","cameraFraction":0.9,"extra":1})",
       CanvasLayout::split(A::cameraRight, 0.9)},
      // Any other kind is single, and the other keys are not read.
      {R"({"kind":"Split","arrangement":"sideways","cameraFraction":"x"})", CanvasLayout::single()},
      {R"({"kind":"triple","arrangement":7})", CanvasLayout::single()},
  };
  for (const Case& c : cases) {
    const auto layout = decodeJSON<CanvasLayout>(c.text);
    ASSERT_TRUE(layout) << c.text << ": " << layout.error().describe();
    EXPECT_EQ(*layout, c.expected) << c.text;
  }
}

TEST(CanvasLayoutJSON, MalformedValuesFail) {
  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"({"kind":"split","arrangement":"sideways"})",
       "arrangement: Cannot initialize SplitArrangement from invalid String value sideways"},
      {R"({"kind":3})", "kind: Expected to decode String but found a number instead."},
      {R"({"kind":"split","cameraFraction":"wide"})",
       "cameraFraction: Expected to decode Double but found a string instead."},
      {R"("single")", ": Expected to decode Dictionary but found a string instead."},
  };
  for (const Case& c : cases) {
    const auto layout = decodeJSON<CanvasLayout>(c.text);
    ASSERT_FALSE(layout) << c.text;
    EXPECT_EQ(layout.error().describe(), c.described) << c.text;
  }
}

TEST(CanvasLayoutJSON, WritesKindThenTheSplitUnclamped) {
  EXPECT_EQ(encodeJSON(CanvasLayout::single()), R"({"kind":"single"})");
  const CanvasLayout wide = CanvasLayout::split(A::cameraBottom, 0.9);
  const auto text = encodeJSON(wide);
  EXPECT_EQ(text, R"({"arrangement":"cameraBottom","cameraFraction":0.9,"kind":"split"})");
  EXPECT_EQ(decodeJSON<CanvasLayout>(*text), wide);
}

}  // namespace
}  // namespace vx
