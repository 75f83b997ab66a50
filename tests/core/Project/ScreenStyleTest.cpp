#include <gtest/gtest.h>

#include <string>

#include "core/Project/ScreenStyle.h"

namespace vx {
namespace {

TEST(ScreenStyle, MissingKeysTakeTheDefaults) {
  EXPECT_EQ(decodeJSON<ScreenStyle>("{}"), ScreenStyle());
  EXPECT_EQ(decodeJSON<ScreenStyle>(R"({"padding":null,"frameTint":null,"unknown":1})"), ScreenStyle());
  ScreenStyle imac;
  imac.frame = DeviceFrame::imac;
  EXPECT_EQ(decodeJSON<ScreenStyle>(R"({"frame":"imac"})"), imac);
}

TEST(ScreenStyle, WritesTenKeysAndTheTintOnlyWhenPresent) {
  const auto text = encodeJSON(ScreenStyle());
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      R"({"borderColor":{"a":0.12,"b":1,"g":1,"r":1},"borderWidth":0.0008,"cornerRadius":0.012,"frame":"none",)"
      R"("inset":0,"insetColor":{"a":1,"b":1,"g":1,"r":1},"padding":0.055,"shadowOffsetY":0.012,)"
      R"("shadowOpacity":0.38,"shadowRadius":0.035})");

  const ScreenStyle tinted{.padding = 0.1,
                           .frame = DeviceFrame::iphone,
                           .inset = 0.02,
                           .frameTint = deviceFrameFinishes()[3].color};
  const auto tintedText = encodeJSON(tinted);
  ASSERT_TRUE(tintedText);
  EXPECT_NE(tintedText->find(R"("frameTint":{"a":1,"b":0.27,"g":0.2,"r":0.16})"), std::string::npos);
  EXPECT_EQ(decodeJSON<ScreenStyle>(*tintedText), tinted);
}

TEST(ScreenStyle, ReadingFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"frame":"iPhone"})", "frame: Cannot initialize DeviceFrame from invalid String value iPhone"},
      {R"({"frame":3})", "frame: Expected to decode String but found a number instead."},
      {R"({"padding":"0.1"})", "padding: Expected to decode Double but found a string instead."},
      {R"({"borderColor":{"r":1,"g":1,"b":1}})", "borderColor.a: missing"},
      {R"({"frameTint":[]})", "frameTint: Expected to decode Dictionary but found an array instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<ScreenStyle>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(ScreenStyle, ShowsInsetOnlyAboveTheThresholdWithoutAFrame) {
  struct Case {
    double inset;
    DeviceFrame frame;
    bool shows;
  };
  const Case cases[] = {
      {0.0005, DeviceFrame::none, false},
      {0.0006, DeviceFrame::none, true},
      {0.05, DeviceFrame::macbook, false},
      {0.05, DeviceFrame::browserLight, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((ScreenStyle{.frame = c.frame, .inset = c.inset}.showsInset()), c.shows) << c.inset;
  }
}

TEST(ScreenStyle, FlatDropsOnlyMarginAndDecoration) {
  ScreenStyle expected;
  expected.padding = expected.cornerRadius = expected.shadowRadius = expected.shadowOpacity =
      expected.borderWidth = 0;
  EXPECT_EQ(ScreenStyle::flat(), expected);
  EXPECT_NE(std::hash<ScreenStyle>{}(ScreenStyle::flat()), std::hash<ScreenStyle>{}(ScreenStyle()));
}

TEST(DeviceFrame, CasesAndGeometry) {
  struct Case {
    DeviceFrame frame;
    const char* raw;
    const char* displayName;
    bool browser;
    bool device;
    FrameInsets insets;
    double outerRadius;
  };
  const Case cases[] = {
      {DeviceFrame::none, "none", "None", false, false, {0, 0, 0, 0}, 0},
      {DeviceFrame::browserLight,
       "browserLight",
       "Browser \xE2\x80\x94 Light",
       true,
       false,
       {0, 0.032, 0, 0},
       0.008},
      {DeviceFrame::browserDark,
       "browserDark",
       "Browser \xE2\x80\x94 Dark",
       true,
       false,
       {0, 0.032, 0, 0},
       0.008},
      {DeviceFrame::macbook, "macbook", "MacBook", false, true, {0.013, 0.013, 0.013, 0.048}, 0.01},
      {DeviceFrame::imac, "imac", "iMac", false, true, {0.015, 0.015, 0.015, 0.105}, 0.007},
      {DeviceFrame::iphone, "iphone", "iPhone", false, true, {0.034, 0.044, 0.034, 0.044}, 0.052},
      {DeviceFrame::ipad, "ipad", "iPad", false, true, {0.028, 0.028, 0.028, 0.028}, 0.026},
  };
  const auto all = allCases<DeviceFrame>();
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(all[i], c.frame);
    EXPECT_EQ(rawValue(c.frame), c.raw);
    EXPECT_EQ(enumFromRaw<DeviceFrame>(c.raw), c.frame);
    EXPECT_EQ(displayName(c.frame), c.displayName);
    EXPECT_EQ(isBrowser(c.frame), c.browser);
    EXPECT_EQ(isDevice(c.frame), c.device);
    EXPECT_EQ(shaderIndex(c.frame), static_cast<std::int32_t>(i));
    EXPECT_EQ(insets(c.frame), c.insets);
    EXPECT_EQ(outerRadius(c.frame), c.outerRadius);
  }
  EXPECT_EQ(enumFromRaw<DeviceFrame>("iPhone"), std::nullopt);
}

TEST(DeviceFrame, FinishesStartWithTheStandardOne) {
  const auto& finishes = deviceFrameFinishes();
  ASSERT_EQ(finishes.size(), 8u);
  EXPECT_EQ(finishes[0], (DeviceFrameFinish{"Standard", std::nullopt}));
  EXPECT_EQ(finishes[2], (DeviceFrameFinish{"Space Black", RGBAColor{0.17, 0.17, 0.18, 1}}));
  EXPECT_EQ(finishes[7].name, "Green");
}

}  // namespace
}  // namespace vx
