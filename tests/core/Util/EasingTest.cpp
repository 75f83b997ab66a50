#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Util/Easing.h"
#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (Easing curve : allCases<Easing>()) {
    const auto name = rawValue(curve);
    EXPECT_EQ(apply(curve, 0), 0) << name;
    EXPECT_EQ(apply(curve, -0.5), 0) << name;
    EXPECT_EQ(apply(curve, std::numeric_limits<double>::quiet_NaN()), 0) << name;
    EXPECT_EQ(apply(curve, 1), 1) << name;
    EXPECT_EQ(apply(curve, 1.5), 1) << name;
  }
}

TEST(Easing, KnownValues) {
  const struct {
    Easing curve;
    double p;
    double expected;
  } cases[] = {
      {Easing::linear, 0.25, 0.25},
      {Easing::easeIn, 0.25, 0.015625},
      {Easing::easeOut, 0.25, 0.578125},
      {Easing::smooth, 0.25, 0.0625},
      {Easing::smooth, 0.5, 0.5},
      {Easing::smooth, 0.75, 0.9375},
      {Easing::anticipate, 0.25, -0.099682},
      {Easing::anticipate, 0.5, 0.5},
      {Easing::anticipate, 0.75, 1.099682},
      {Easing::spring, 0.25, 0.928099},
      {Easing::spring, 0.1, 1.527745},
      {Easing::spring, 1e-12, 1.866025},  // not continuous at 0
      {Easing::spring, 0.5, 0.956},
      {Easing::spring, 0.9, 1.003},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(apply(c.curve, c.p), c.expected, 5e-7 + (c.curve == Easing::spring && c.p >= 0.5 ? 5e-4 : 0))
        << rawValue(c.curve) << " at " << c.p;
  }
}

TEST(Easing, AnticipateIsSymmetricAndOvershootsBothWays) {
  for (double p : {0.05, 0.2406, 0.4, 0.49}) {
    EXPECT_NEAR(apply(Easing::anticipate, p) + apply(Easing::anticipate, 1 - p), 1, 1e-12) << p;
  }
  EXPECT_NEAR(apply(Easing::anticipate, 0.2406), -0.1002, 1e-4);
  EXPECT_NEAR(apply(Easing::anticipate, 0.7594), 1.1002, 1e-4);
}

TEST(Easing, RawValuesDisplayNamesAndPickerOrder) {
  const auto cases = allCases<Easing>();
  ASSERT_EQ(cases.size(), 6u);
  const char* raw[] = {"linear", "easeIn", "easeOut", "smooth", "spring", "anticipate"};
  const char* shown[] = {"Linear", "Ease In", "Ease Out", "Smooth", "Spring", "Anticipate"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), raw[i]);
    EXPECT_EQ(displayName(cases[i]), shown[i]);
    EXPECT_EQ(encodeJSON(cases[i]).value(), std::string("\"") + raw[i] + "\"");
    EXPECT_EQ(decodeJSON<Easing>(std::string("\"") + raw[i] + "\"").value(), cases[i]);
  }
  EXPECT_FALSE(enumFromRaw<Easing>("Anticipate"));
  for (const char* bad : {R"("Anticipate")", R"("ease-in")", R"(3)", R"(null)"})
    EXPECT_FALSE(decodeJSON<Easing>(bad)) << bad;
}

TEST(Lerp, BlendsWithoutClamping) {
  EXPECT_EQ(lerp(2, 4, 1.5), 5);
  EXPECT_EQ(lerp(2, 4, 0), 2);
  EXPECT_EQ(lerp(2, 4, -1), 0);
}

}  // namespace
}  // namespace vx
