#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/Metadata/CursorSample.h"

namespace vx {
namespace {

TEST(CursorSampleJSON, ReadsCompactArraysWithAnOptionalKind) {
  struct Case {
    const char* text;
    CursorSample expected;
  };
  const Case cases[] = {
      {"[2.5,0.1,0.2]", {2.5, {0.1, 0.2}, CursorKind::arrow}},
      {R"([2.5,0.1,0.2,"iBeam"])", {2.5, {0.1, 0.2}, CursorKind::iBeam}},
      {R"([2.5,0.1,0.2,"IBeam"])", {2.5, {0.1, 0.2}, CursorKind::arrow}},
      {"[2.5,0.1,0.2,7]", {2.5, {0.1, 0.2}, CursorKind::arrow}},
      {"[2.5,0.1,0.2,null]", {2.5, {0.1, 0.2}, CursorKind::arrow}},
      {R"([2.5,-0.1,1.2,"text",{"ignored":true}])", {2.5, {-0.1, 1.2}, CursorKind::text}},
  };
  for (const Case& c : cases) {
    const auto sample = decodeJSON<CursorSample>(c.text);
    ASSERT_TRUE(sample) << c.text << ": " << sample.error().describe();
    EXPECT_EQ(*sample, c.expected) << c.text;
  }
  for (const char* bad :
       {"[2.5,0.1]", "[]", R"([2.5,"0.1",0.2])", "[2.5,null,0.2]", R"({"t":1,"x":0,"y":0})", "2.5"}) {
    EXPECT_FALSE(decodeJSON<CursorSample>(bad)) << bad;
  }
  const auto shortSample = decodeJSON<CursorSample>("[2.5,0.1]");
  EXPECT_EQ(shortSample.error().describe(), "2: Expected Double value but found null instead.");
}

TEST(CursorSampleJSON, WritesRoundedNumbersAndTheKindOnlyWhenNotArrow) {
  struct Case {
    CursorSample sample;
    const char* text;
  };
  const Case cases[] = {
      {{1.23456, {0.512344, 0.28}, CursorKind::arrow}, "[1.2346,0.51234,0.28]"},
      {{0.00004, {0.000005, 0.000004}, CursorKind::arrow}, "[0,1e-05,0]"},
      {{0.00005, {1, 0}, CursorKind::pointingHand}, R"([0.0001,1,0,"pointingHand"])"},
      {{-0.00004, {-0.000004, 0.5}, CursorKind::arrow}, "[0,0,0.5]"},
      {{3600, {0.5, 0.5}, CursorKind::resizeUpDown}, R"([3600,0.5,0.5,"resizeUpDown"])"},
      // Far beyond the rounding's reach: kept, not scaled into infinity.
      {{1e300, {0.5, 0.5}, CursorKind::arrow}, "[1e+300,0.5,0.5]"},
  };
  for (const Case& c : cases) {
    const auto text = encodeJSON(c.sample);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(*text, c.text);
  }
  for (CursorKind kind : allCases<CursorKind>()) {
    const CursorSample sample{7.5, {0.25, 0.75}, kind};
    EXPECT_EQ(decodeJSON<CursorSample>(*encodeJSON(sample)), sample) << rawValue(kind);
  }
  EXPECT_FALSE(encodeJSON(CursorSample{std::numeric_limits<double>::infinity(), {0, 0}, CursorKind::arrow}));
}

TEST(CursorSample, EqualSamplesHashAlike) {
  const CursorSample a{0, {0, 0.5}, CursorKind::arrow};
  const CursorSample b{-0.0, {-0.0, 0.5}, CursorKind::arrow};
  ASSERT_EQ(a, b);
  EXPECT_EQ(std::hash<CursorSample>{}(a), std::hash<CursorSample>{}(b));
  EXPECT_NE(std::hash<CursorSample>{}(a), std::hash<CursorSample>{}({0, {0, 0.5}, CursorKind::iBeam}));
}

TEST(CursorKind, NineCasesInPickerOrder) {
  const auto cases = allCases<CursorKind>();
  std::string raw;
  for (CursorKind kind : cases) raw += std::string(rawValue(kind)) + " ";
  EXPECT_EQ(raw, "arrow iBeam pointingHand openHand closedHand resizeLeftRight resizeUpDown crosshair text ");
}

}  // namespace
}  // namespace vx
