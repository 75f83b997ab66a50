#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Project/CameraGrading.h"
#include "core/Project/CameraLook.h"
#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

using CameraGrading::Pixel;

TEST(CameraLook, CasesInPickerOrderWithTheirNames) {
  std::string listed;
  for (CameraLook look : allCases<CameraLook>())
    listed += std::string(rawValue(look)) + "=" + std::string(displayName(look)) + ";";
  EXPECT_EQ(listed,
            "natural=Natural;warm=Warm;cool=Cool;vivid=Vivid;muted=Muted;film=Film;golden=Golden hour;"
            "tealOrange=Teal & orange;pastel=Pastel;studio=Studio;mono=Mono;noir=Noir;lut=Your LUT;");
  EXPECT_EQ(id(CameraLook::tealOrange), "tealOrange");

  ASSERT_EQ(cameraLookPresets.size(), 12u);
  EXPECT_EQ(cameraLookPresets.front(), CameraLook::natural);
  EXPECT_EQ(cameraLookPresets.back(), CameraLook::noir);
  for (std::size_t i = 0; i < cameraLookPresets.size(); ++i)
    EXPECT_EQ(cameraLookPresets[i], allCases<CameraLook>()[i]);
}

TEST(CameraLook, GradesOfTheMonochromeAndNeutralLooks) {
  EXPECT_EQ(grade(CameraLook::mono), (CameraGrade{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(grade(CameraLook::noir), (CameraGrade{0, 1.35, 0, 0, 0, -0.02, 0.55, 0}));
  EXPECT_EQ(grade(CameraLook::lut), grade(CameraLook::natural));
  EXPECT_EQ(grade(CameraLook::natural), CameraGrade{});
  EXPECT_EQ(grade(CameraLook::tealOrange).splitTone, 0.6);
}

TEST(CameraLook, JSONIsTheExactRawValue) {
  for (CameraLook look : allCases<CameraLook>()) {
    const auto text = encodeJSON(look);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "\"" + std::string(rawValue(look)) + "\"");
    EXPECT_EQ(decodeJSON<CameraLook>(*text), look);
  }
  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"("Warm")", ": Cannot initialize CameraLook from invalid String value Warm"},
      {R"("TEALORANGE")", ": Cannot initialize CameraLook from invalid String value TEALORANGE"},
      {R"("Golden hour")", ": Cannot initialize CameraLook from invalid String value Golden hour"},
      {"3", ": Expected to decode String but found a number instead."},
  };
  for (const Case& c : cases) {
    const auto look = decodeJSON<CameraLook>(c.text);
    ASSERT_FALSE(look) << c.text;
    EXPECT_EQ(look.error().describe(), c.described) << c.text;
  }
}

TEST(CameraGradingPass, NaturalAndAnUnloadedTableLeaveThePictureUngraded) {
  EXPECT_FALSE(CameraGrading::pass(CameraLook::natural, 1, true));
  EXPECT_FALSE(CameraGrading::pass(CameraLook::lut, 1, false));
  EXPECT_EQ(CameraGrading::pass(CameraLook::lut, 0.7, true),
            (CameraGrading::Pass{grade(CameraLook::lut), 0.7, true}));
  EXPECT_EQ(CameraGrading::pass(CameraLook::film, 0.5, true),
            (CameraGrading::Pass{grade(CameraLook::film), 0.5, false}));
}

void expectPixel(Pixel actual, Pixel expected, const std::string& name) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5) << name;
  EXPECT_NEAR(actual.g, expected.g, 1e-5) << name;
  EXPECT_NEAR(actual.b, expected.b, 1e-5) << name;
}

TEST(CameraGrading, EachGradeNumberDoesItsOneThing) {
  const UnitPoint2 centre = UnitPoint2::center();
  const CubeLUT inverting = [] {
    CubeLUT table = CubeLUT::identity(2);
    for (float& v : table.values) v = 1 - v;
    return table;
  }();
  struct Case {
    const char* name;
    CameraGrade grade;
    Pixel in;
    UnitPoint2 at;
    double strength;
    const CubeLUT* table;
    Pixel out;
  };
  const Case cases[] = {
      // Exposure and white balance work on linear light: sRGB 0.5 is 0.2140 linear.
      {"one stop brighter",
       {1, 1, 1, 0, 0, 0, 0, 0},
       {0.5f, 0.5f, 0.5f},
       centre,
       1,
       nullptr,
       {0.685836f, 0.685836f, 0.685836f}},
      {"warm",
       {0, 1, 1, 1, 0, 0, 0, 0},
       {0.5f, 0.5f, 0.5f},
       centre,
       1,
       nullptr,
       {0.602150f, 0.5f, 0.360780f}},
      {"magenta",
       {0, 1, 1, 0, 1, 0, 0, 0},
       {0.5f, 0.5f, 0.5f},
       centre,
       1,
       nullptr,
       {0.526836f, 0.445417f, 0.526836f}},
      {"contrast around mid-grey",
       {0, 2, 1, 0, 0, 0, 0, 0},
       {0.75f, 0.25f, 0.5f},
       centre,
       1,
       nullptr,
       {1, 0, 0.5f}},
      {"lift", {0, 1, 1, 0, 0, 0.5, 0, 0}, {0, 0.5f, 1}, centre, 1, nullptr, {0.5f, 0.75f, 1}},
      {"black and white keeps luma",
       {0, 1, 0, 0, 0, 0, 0, 0},
       {1, 0, 0},
       centre,
       1,
       nullptr,
       {0.2126f, 0.2126f, 0.2126f}},
      {"more saturated",
       {0, 1, 2, 0, 0, 0, 0, 0},
       {0.6f, 0.5f, 0.4f},
       centre,
       1,
       nullptr,
       {0.68596f, 0.48596f, 0.28596f}},
      {"teal shadows",
       {0, 1, 1, 0, 0, 0, 0, 1},
       {0.2f, 0.2f, 0.2f},
       centre,
       1,
       nullptr,
       {0.16f, 0.22f, 0.26f}},
      {"orange highlights",
       {0, 1, 1, 0, 0, 0, 0, 1},
       {0.8f, 0.8f, 0.8f},
       centre,
       1,
       nullptr,
       {0.86f, 0.82f, 0.75f}},
      {"toning halfway at mid luma",
       {0, 1, 1, 0, 0, 0, 0, 1},
       {0.5f, 0.5f, 0.5f},
       centre,
       1,
       nullptr,
       {0.51f, 0.52f, 0.505f}},
      {"vignette spares the centre", {0, 1, 1, 0, 0, 0, 1, 0}, {1, 1, 1}, centre, 1, nullptr, {1, 1, 1}},
      {"vignette darkens a corner",
       {0, 1, 1, 0, 0, 0, 1, 0},
       {1, 1, 1},
       {0, 0},
       1,
       nullptr,
       {0.4f, 0.4f, 0.4f}},
      {"vignette starts at 0.35 of the way out",
       {0, 1, 1, 0, 0, 0, 1, 0},
       {1, 1, 1},
       {0.5 + 0.35 / 2, 0.5 + 0.35 / 2},
       1,
       nullptr,
       {1, 1, 1}},
      {"table after the grade", {}, {0.2f, 0.5f, 0.9f}, centre, 1, &inverting, {0.8f, 0.5f, 0.1f}},
      {"half strength",
       {0, 1, 0, 0, 0, 0, 0, 0},
       {1, 0, 0},
       centre,
       0.5,
       nullptr,
       {0.6063f, 0.1063f, 0.1063f}},
      {"out-of-range pixel clamped by the grade", {}, {1.5f, -0.2f, 0.5f}, centre, 1, nullptr, {1, 0, 0.5f}},
      {"strength above 1 counts as 1",
       {0, 1, 0, 0, 0, 0, 0, 0},
       {1, 0, 0},
       centre,
       2,
       nullptr,
       {0.2126f, 0.2126f, 0.2126f}},
      {"strength 0.001 changes nothing",
       {0, 1, 0, 0, 0, 0, 0, 0},
       {1.5f, -0.2f, 0.5f},
       centre,
       0.001,
       nullptr,
       {1.5f, -0.2f, 0.5f}},
  };
  for (const Case& c : cases)
    expectPixel(CameraGrading::grade(c.in, c.at, c.grade, c.strength, c.table), c.out, c.name);
}

TEST(CameraGrading, NeutralGradeKeepsPixelsAndNoStrengthKeepsEveryLook) {
  std::mt19937 random(2106);
  std::uniform_real_distribution<float> channel(0, 1);
  std::uniform_real_distribution<double> place(0, 1);
  const CubeLUT table = CubeLUT::identity(2);
  for (int i = 0; i < 200; ++i) {
    const Pixel p{channel(random), channel(random), channel(random)};
    const UnitPoint2 at{place(random), place(random)};
    expectPixel(CameraGrading::grade(p, at, CameraGrade{}, 1, &table), p, "neutral");
    for (CameraLook look : allCases<CameraLook>())
      EXPECT_EQ(CameraGrading::grade(p, at, grade(look), 0, &table), p) << rawValue(look);
  }
}

}  // namespace
}  // namespace vx
