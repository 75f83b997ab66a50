#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/BackgroundStyle.h"

namespace vx {
namespace {

const RGBAColor kInk{0.04, 0.04, 0.05, 1};
const RGBAColor kRed{1, 0, 0, 1};

TEST(BackgroundStyle, EveryCaseWritesOneKeyAndReadsBack) {
  struct Case {
    BackgroundStyle style;
    const char* json;
    const char* displayName;
  };
  const Case cases[] = {
      {BackgroundStyle::solid(kInk), R"({"solid":{"_0":{"a":1,"b":0.05,"g":0.04,"r":0.04}}})", "Solid"},
      {BackgroundStyle::linearGradient({kRed, kInk}, 135),
       R"({"linearGradient":{"angle":135,"colors":[{"a":1,"b":0,"g":0,"r":1},{"a":1,"b":0.05,"g":0.04,"r":0.04}]}})",
       "Gradient"},
      {BackgroundStyle::radialGradient({kRed}, {0.5, 0.35}),
       R"({"radialGradient":{"center":{"x":0.5,"y":0.35},"colors":[{"a":1,"b":0,"g":0,"r":1}]}})", "Radial"},
      {BackgroundStyle::mesh({}, 7), R"({"mesh":{"colors":[],"seed":7}})", "Mesh"},
      {BackgroundStyle::aurora({kRed}, 0.12),
       R"({"aurora":{"colors":[{"a":1,"b":0,"g":0,"r":1}],"speed":0.12}})", "Aurora"},
      {BackgroundStyle::image("wallpaper.heic", 0), R"({"image":{"assetName":"wallpaper.heic","blur":0}})",
       "Image"},
      {BackgroundStyle::none(), R"({"none":{}})", "None"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.style.displayName(), c.displayName);
    const auto text = encodeJSON(c.style);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.json);
    const auto back = decodeJSON<BackgroundStyle>(c.json);
    ASSERT_TRUE(back) << c.json << ": " << back.error().describe();
    EXPECT_EQ(*back, c.style) << c.json;
  }
}

TEST(BackgroundStyle, KeysThatNameNoCaseAreIgnored) {
  EXPECT_EQ(decodeJSON<BackgroundStyle>(R"({"solid":{"_0":{"r":1,"g":0,"b":0,"a":1},"x":1},"tint":2})"),
            BackgroundStyle::solid(kRed));
  EXPECT_EQ(decodeJSON<BackgroundStyle>(R"({"Solid":{},"none":{}})"), BackgroundStyle::none());
}

TEST(BackgroundStyle, ReadingFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({})", ": Invalid number of keys found, expected one."},
      {R"({"solid":{"_0":{"r":1,"g":1,"b":1,"a":1}},"none":{}})",
       ": Invalid number of keys found, expected one."},
      {R"({"gradient":{}})", ": Invalid number of keys found, expected one."},
      {R"({"solid":{"_0":{"r":1,"g":1,"b":1}}})", "solid._0.a: missing"},
      {R"({"solid":{}})", "solid._0: missing"},
      {R"({"linearGradient":{"colors":[]}})", "linearGradient.angle: missing"},
      {R"({"radialGradient":{"colors":[],"center":{"x":0.5}}})", "radialGradient.center.y: missing"},
      {R"({"mesh":{"colors":[],"seed":7.5}})", "mesh.seed: Parsed JSON number <7.5> does not fit in Int."},
      {R"({"aurora":{"colors":[{"r":1}],"speed":1}})", "aurora.colors.0: missing g, b and a"},
      {R"({"image":{"assetName":3,"blur":0}})",
       "image.assetName: Expected to decode String but found a number instead."},
      {R"({"none":5})", "none: Expected to decode Dictionary but found a number instead."},
      {R"({"none":null})", "none: Expected Dictionary value but found null instead."},
      {R"("none")", ": Expected to decode Dictionary but found a string instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<BackgroundStyle>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(BackgroundStyle, EqualityAndHashFollowCaseAndData) {
  const BackgroundStyle a = BackgroundStyle::mesh({kRed, kInk}, 7);
  EXPECT_EQ(a, BackgroundStyle::mesh({kRed, kInk}, 7));
  EXPECT_NE(a, BackgroundStyle::mesh({kInk, kRed}, 7));  // order matters
  EXPECT_NE(a, BackgroundStyle::mesh({kRed, kInk}, 8));
  EXPECT_NE(BackgroundStyle::linearGradient({kRed}, 0), BackgroundStyle::aurora({kRed}, 0));
  const std::unordered_set<BackgroundStyle> set{a, BackgroundStyle::mesh({kRed, kInk}, 7),
                                                BackgroundStyle::none(), BackgroundStyle::solid(kRed)};
  EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace vx
