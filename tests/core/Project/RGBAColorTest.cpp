#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/Project/RGBAColor.h"

namespace vx {
namespace {

TEST(RGBAColor, ParsesTheHexForms) {
  struct Case {
    const char* text;
    RGBAColor expected;
  };
  const Case cases[] = {
      {"#ffffff", {1, 1, 1, 1}},
      {"FFFFFF", {1, 1, 1, 1}},
      {" \t#FFFFFF\t  ", {1, 1, 1, 1}},
      {"\xC2\xA0#FFFFFF", {1, 1, 1, 1}},  // a no-break space is a space too
      {"#FF000080", {1, 0, 0, 128 / 255.0}},
      {"#FFD166", {1, 209 / 255.0, 102 / 255.0, 1}},
      {"+FFFFF", {15 / 255.0, 1, 1, 1}},  // the sign counts among the six characters
      {"-00000", {0, 0, 0, 1}},
      {"-0000000", {0, 0, 0, 0}},
      {"#000000", {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGBAColor::fromHex(c.text), c.expected) << c.text;
  }
}

TEST(RGBAColor, RejectsEveryOtherText) {
  for (const char* text : {
           "", "#",
           "#FFF",        // no short form
           "##FFFFFF",    // only one "#" is dropped
           "#FFFFFG",     // not a hex digit
           "#FF FFFF",    // inner space
           "0xFFFF",      // no prefix
           "0xFFFFFF",    // no prefix, wrong length
           "#FFFFFFF",    // seven digits
           "#FFFFFFFFF",  // nine digits
           "-00001",      // a minus only before zero
           "+-FFFF", "++FFFF",
           "#FFFFFF\n",  // line breaks are not trimmed
           "\n#FFFFFF", "FFFFFF#",
           "#\xC3\xA9\xC3\xA9\xC3\xA9",  // six bytes, three letters
       }) {
    EXPECT_EQ(RGBAColor::fromHex(text), std::nullopt) << text;
  }
}

TEST(RGBAColor, FormatsClampedUpperCaseHexWithoutAlpha) {
  struct Case {
    RGBAColor color;
    const char* hex;
  };
  const Case cases[] = {
      {{1, 0.5, 0, 0.3}, "#FF8000"},  // 127.5 rounds up
      {{1.2, -0.1, 0.5, 1}, "#FF0080"},
      {{0, 0, 0, 0}, "#000000"},
      {{10 / 255.0, 171 / 255.0, 205 / 255.0, 1}, "#0AABCD"},
      {{NAN, 1, NAN, 1}, "#00FF00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.hex(), c.hex);
}

TEST(RGBAColor, HexRoundTripQuantisesAndDropsAlpha) {
  const RGBAColor color{0.3, 0.6, 0.9, 0.25};
  const auto back = RGBAColor::fromHex(color.hex());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (RGBAColor{77 / 255.0, 153 / 255.0, 230 / 255.0, 1}));
}

TEST(RGBAColor, JSONNeedsAllFourNumbers) {
  const auto text = encodeJSON(RGBAColor::black());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"a":1,"b":0,"g":0,"r":0})");
  // Out-of-range components are kept as they are.
  EXPECT_EQ(decodeJSON<RGBAColor>(R"({"r":1.5,"g":-1,"b":0.25,"a":1,"x":3})"), (RGBAColor{1.5, -1, 0.25, 1}));

  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"({"r":1,"g":1,"b":1})", "a: missing"},
      {R"({"r":1,"g":1,"b":1,"a":null})", "a: Expected Double value but found null instead."},
      {R"({"r":"1","g":1,"b":1,"a":1})", "r: Expected to decode Double but found a string instead."},
      {R"("#FFFFFF")", ": Expected to decode Dictionary but found a string instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<RGBAColor>(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().describe(), c.described) << c.text;
  }
}

TEST(RGBAColor, EqualColoursHashAlike) {
  const std::hash<RGBAColor> hash;
  EXPECT_EQ(hash({0.0, 1, 1, 1}), hash({-0.0, 1, 1, 1}));
  std::unordered_set<RGBAColor> set{RGBAColor::white(), RGBAColor::black(), RGBAColor::white()};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx
