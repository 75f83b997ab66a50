#include <gtest/gtest.h>

#include <vector>

#include "core/Project/FaceTrack.h"

namespace vx {
namespace {

// A 0.2 × 0.2 face box centred on (x, y).
FaceSample at(double t, double x, double y, std::optional<double> yaw = std::nullopt) {
  return {t, {x - 0.1, y - 0.1, 0.2, 0.2}, yaw, std::nullopt};
}

TEST(FaceTrackCentre, InterpolatesAndHoldsAtTheEnds) {
  const std::vector<FaceSample> two = {at(1, 0.2, 0.5), at(2, 0.6, 0.5)};
  const std::vector<FaceSample> sameTime = {at(1, 0.2, 0.5), at(1, 0.8, 0.5)};
  std::vector<FaceSample> many;
  for (int i = 0; i <= 100; ++i) many.push_back(at(i * 0.1, i * 0.01, 1 - i * 0.01));
  struct Case {
    const char* name;
    const std::vector<FaceSample>& samples;
    double time;
    UnitPoint2 expected;
  };
  const std::vector<FaceSample> one = {{0, {0.4, 0.2, 0.2, 0.3}, std::nullopt, std::nullopt}};
  const Case cases[] = {
      {"one sample before", one, -5, {0.5, 0.35}},
      {"one sample after", one, 7, {0.5, 0.35}},
      {"before the first", two, 0.5, {0.2, 0.5}},
      {"between", two, 1.25, {0.3, 0.5}},
      {"at the last", two, 2, {0.6, 0.5}},
      {"after the last", two, 9, {0.6, 0.5}},
      {"equal times, before", sameTime, 0.5, {0.2, 0.5}},
      {"equal times, at", sameTime, 1, {0.2, 0.5}},
      {"equal times, after", sameTime, 1.5, {0.8, 0.5}},
      {"deep in a long track", many, 3.33, {0.333, 0.667}},
      {"on a sample of a long track", many, 7.0, {0.7, 0.3}},
  };
  for (const Case& c : cases) {
    const auto centre = FaceTrack::centre(c.samples, c.time);
    ASSERT_TRUE(centre) << c.name;
    EXPECT_NEAR(centre->x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(centre->y, c.expected.y, 1e-9) << c.name;
  }
  EXPECT_FALSE(FaceTrack::centre({}, 3));
}

TEST(FaceTrackSmoothed, AveragesBoxesWeightedByTime) {
  const std::vector<FaceSample> two = {at(0, 0.2, 0.5), at(0.1, 0.8, 0.5)};
  EXPECT_EQ(FaceTrack::smoothed(two, 0.8), two);

  const std::vector<FaceSample> apart = {at(0, 0.2, 0.5), at(1, 0.5, 0.4), at(2, 0.2, 0.3)};
  const auto alone = FaceTrack::smoothed(apart, 0.8);
  ASSERT_EQ(alone.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(alone[i].rect.x, apart[i].rect.x, 1e-12);
    EXPECT_NEAR(alone[i].rect.y, apart[i].rect.y, 1e-12);
    EXPECT_EQ(alone[i].t, apart[i].t);
  }

  std::vector<FaceSample> close = {at(0, 0.2, 0.5), at(0.4, 0.5, 0.5, 12.0), at(0.8, 0.2, 0.5)};
  close[1].pitch = -3.0;
  const auto middle = FaceTrack::smoothed(close, 0.8)[1];
  EXPECT_NEAR(middle.centre().x, 0.35, 1e-6);
  EXPECT_NEAR(middle.centre().y, 0.5, 1e-9);
  EXPECT_NEAR(middle.rect.width, 0.2, 1e-12);
  EXPECT_NEAR(middle.rect.height, 0.2, 1e-12);
  EXPECT_EQ(middle.t, 0.4);
  EXPECT_EQ(middle.yaw, 12.0);
  EXPECT_EQ(middle.pitch, -3.0);

  // Sizes are averaged too: the first sample sees itself (weight 1) and the second (weight 0.5).
  const std::vector<FaceSample> growing = {{0, {0, 0, 0.1, 0.1}, std::nullopt, std::nullopt},
                                           {0.4, {0, 0, 0.4, 0.4}, std::nullopt, std::nullopt},
                                           {5, {0, 0, 0.1, 0.1}, std::nullopt, std::nullopt}};
  const auto first = FaceTrack::smoothed(growing, 0.8)[0];
  EXPECT_NEAR(first.rect.width, (0.1 + 0.5 * 0.4) / 1.5, 1e-6);
  EXPECT_NEAR(first.centre().x, (0.05 + 0.5 * 0.2) / 1.5, 1e-6);
}

TEST(FaceTrackSmoothed, ANegativeWindowChangesNothing) {
  const std::vector<FaceSample> samples = {at(0, 0.2, 0.5), at(0.1, 0.5, 0.4), at(0.2, 0.8, 0.3)};
  EXPECT_EQ(FaceTrack::smoothed(samples, -1), samples);
  EXPECT_EQ(FaceTrack::smoothed(samples, std::nan("")), samples);
}

TEST(FaceSampleJSON, RequiredAndOptionalKeys) {
  const FaceSample bare = {1.5, {0.1, 0.2, 0.3, 0.4}, std::nullopt, std::nullopt};
  EXPECT_EQ(encodeJSON(bare), R"({"rect":{"height":0.4,"width":0.3,"x":0.1,"y":0.2},"t":1.5})");
  EXPECT_EQ(decodeJSON<FaceSample>(*encodeJSON(bare)), bare);
  const FaceSample turned = {2, {0, 0, 1, 1}, -0.25, 0.5};
  EXPECT_EQ(decodeJSON<FaceSample>(*encodeJSON(turned)), turned);
  EXPECT_EQ(decodeJSON<FaceSample>(R"({"t":2,"rect":{"x":0,"y":0,"width":1,"height":1},"yaw":null,"z":1})"),
            (FaceSample{2, {0, 0, 1, 1}, std::nullopt, std::nullopt}));

  struct Bad {
    const char* text;
    const char* described;
  };
  const Bad bad[] = {
      {R"({"rect":{"x":0,"y":0,"width":1,"height":1}})", "t: missing"},
      {R"({"t":1})", "rect: missing"},
      {R"({"t":1,"rect":{"x":0,"y":0,"width":1}})", "rect.height: missing"},
      {R"({"t":1,"rect":{"x":0,"y":0,"width":1,"height":1},"yaw":"left"})",
       "yaw: Expected to decode Double but found a string instead."},
  };
  for (const Bad& c : bad) {
    const auto read = decodeJSON<FaceSample>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().describe(), c.described) << c.text;
  }
}

}  // namespace
}  // namespace vx
