#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/CursorSettings.h"

namespace vx {
namespace {

TEST(CursorSettings, ANewRecordAndAnEmptyObjectDifferInMotionBlurOnly) {
  const CursorSettings fresh;
  EXPECT_TRUE(fresh.isVisible);
  EXPECT_EQ(fresh.style, CursorStyle::native);
  EXPECT_EQ(fresh.size, 1.4);
  EXPECT_EQ(fresh.smoothing, 0.7);
  EXPECT_EQ(fresh.clickEffect, ClickEffect::ripple);
  EXPECT_EQ(fresh.clickColor, (RGBAColor{1, 1, 1, 0.85}));
  EXPECT_EQ(fresh.clickDuration, 0.55);
  EXPECT_EQ(fresh.tint, std::nullopt);
  EXPECT_EQ(fresh.idleHideAfter, 0);
  EXPECT_EQ(fresh.motionBlur, 0.5);
  EXPECT_FALSE(fresh.loops);
  EXPECT_FALSE(fresh.clickSound);
  EXPECT_EQ(fresh.clickSoundVolume, 0.6);

  const auto read = decodeJSON<CursorSettings>("{}");
  ASSERT_TRUE(read);
  CursorSettings expected = fresh;
  expected.motionBlur = 0;
  EXPECT_EQ(*read, expected);
  EXPECT_EQ(decodeJSON<CursorSettings>(R"({"motionBlur":null,"tint":null,"colour":"red"})"), expected);
}

TEST(CursorSettings, FractionsAreClampedByTheInitialiserAndTheReader) {
  struct Case {
    const char* json;
    CursorSettings::Arguments arguments;
    double smoothing, motionBlur, volume, size, clickDuration;
  };
  const Case cases[] = {
      {R"({"smoothing":-0.2,"motionBlur":3,"clickSoundVolume":-1})",
       {.smoothing = -0.2, .motionBlur = 3, .clickSoundVolume = -1},
       0,
       1,
       0,
       1.4,
       0.55},
      {R"({"smoothing":1.5,"motionBlur":0.25,"clickSoundVolume":1})",
       {.smoothing = 1.5, .motionBlur = 0.25, .clickSoundVolume = 1},
       1,
       0.25,
       1,
       1.4,
       0.55},
      {R"({"size":4,"clickDuration":10,"motionBlur":0.5})",
       {.size = 4, .clickDuration = 10},
       0.7,
       0.5,
       0.6,
       4,
       10},
  };
  for (const Case& c : cases) {
    const CursorSettings made(c.arguments);
    const auto read = decodeJSON<CursorSettings>(c.json);
    ASSERT_TRUE(read) << c.json;
    EXPECT_EQ(*read, made) << c.json;
    EXPECT_EQ(made.smoothing, c.smoothing) << c.json;
    EXPECT_EQ(made.motionBlur, c.motionBlur) << c.json;
    EXPECT_EQ(made.clickSoundVolume, c.volume) << c.json;
    EXPECT_EQ(made.size, c.size) << c.json;
    EXPECT_EQ(made.clickDuration, c.clickDuration) << c.json;
  }
  // Assigning a field directly keeps the value as given.
  CursorSettings assigned;
  assigned.smoothing = 2;
  EXPECT_EQ(assigned.smoothing, 2);
}

TEST(CursorSettings, WritesEveryKeyAndTheTintOnlyWhenPresent) {
  const auto plain = encodeJSON(CursorSettings());
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain,
            R"({"clickColor":{"a":0.85,"b":1,"g":1,"r":1},"clickDuration":0.55,"clickEffect":"ripple",)"
            R"("clickSound":false,"clickSoundVolume":0.6,"idleHideAfter":0,"isVisible":true,"loops":false,)"
            R"("motionBlur":0.5,"size":1.4,"smoothing":0.7,"style":"native"})");

  const CursorSettings tinted({.isVisible = false,
                               .style = CursorStyle::spotlight,
                               .clickEffect = ClickEffect::prism,
                               .tint = RGBAColor{0.2, 0.4, 0.6, 1},
                               .idleHideAfter = 2.5,
                               .loops = true,
                               .clickSound = true});
  const auto text = encodeJSON(tinted);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("tint":{"a":1,"b":0.6,"g":0.4,"r":0.2})"), std::string::npos);
  EXPECT_EQ(decodeJSON<CursorSettings>(*text), tinted);
}

TEST(CursorSettings, ReadingFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"style":"arrow"})", "style: Cannot initialize CursorStyle from invalid String value arrow"},
      {R"({"clickEffect":"Ripple"})",
       "clickEffect: Cannot initialize ClickEffect from invalid String value Ripple"},
      {R"({"isVisible":1})", "isVisible: Expected to decode Bool but found a number instead."},
      {R"({"size":"big"})", "size: Expected to decode Double but found a string instead."},
      {R"({"tint":{"r":1,"g":1,"a":1}})", "tint.b: missing"},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<CursorSettings>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(CursorSettings, EnumerationsInPickerOrder) {
  std::string styles;
  for (CursorStyle s : allCases<CursorStyle>()) styles += std::string(displayName(s)) + ",";
  EXPECT_EQ(styles, "Native,Circle,Filled,Outline,Glow,Minimal,Spotlight,");
  std::string effects;
  for (ClickEffect e : allCases<ClickEffect>())
    effects += std::string(rawValue(e)) + "=" + std::string(displayName(e)) + ",";
  EXPECT_EQ(effects,
            "none=None,ripple=Ripple,prism=Colour ripple,pulse=Pulse,ring=Ring,spotlight=Spotlight,");
}

TEST(CursorSettings, HashFollowsEquality) {
  CursorSettings tinted;
  tinted.tint = RGBAColor::clear();
  EXPECT_NE(tinted, CursorSettings());
  const std::unordered_set<CursorSettings> set{CursorSettings(), CursorSettings(), tinted};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx
