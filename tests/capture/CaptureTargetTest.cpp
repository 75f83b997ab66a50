#include <gtest/gtest.h>

#include <unordered_set>

#include "capture/CaptureSource.h"
#include "capture/CaptureTarget.h"

namespace vx {
namespace {

TEST(CaptureTarget, EqualityAndHashingFollowCaseAndPayload) {
  const RectF area{10, 20, 300, 200};
  // Every pair of distinct entries must differ; near-misses change one coordinate or the case.
  const std::vector<CaptureTarget> distinct = {
      CaptureTarget::display(1),
      CaptureTarget::display(2),
      CaptureTarget::window(1),
      CaptureTarget::application("org.example.App"),
      CaptureTarget::application("org.example.app"),
      CaptureTarget::region(1, area),
      CaptureTarget::region(2, area),
      CaptureTarget::region(1, {11, 20, 300, 200}),
      CaptureTarget::region(1, {10, 21, 300, 200}),
      CaptureTarget::region(1, {10, 20, 301, 200}),
      CaptureTarget::region(1, {10, 20, 300, 201}),
  };
  std::unordered_set<CaptureTarget> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    for (std::size_t j = 0; j < distinct.size(); ++j)
      EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
  }
  EXPECT_TRUE(set.contains(CaptureTarget::region(1, {10, 20, 300, 200})));
  // Zero and negative zero are the same coordinate, so they must land on the same key.
  EXPECT_EQ(std::hash<CaptureTarget>{}(CaptureTarget::region(0, {0.0, 0, 1, 1})),
            std::hash<CaptureTarget>{}(CaptureTarget::region(0, {-0.0, 0, 1, 1})));

  EXPECT_TRUE(CaptureTarget::region(1, area).isRegion());
  EXPECT_FALSE(CaptureTarget::display(1).isRegion());
  EXPECT_FALSE(CaptureTarget::application("org.example.App").isRegion());
}

TEST(CaptureSource, KindRawValuesAreLowerCase) {
  EXPECT_EQ(enumFromRaw<CaptureSource::Kind>("display"), CaptureSource::Kind::display);
  EXPECT_EQ(enumFromRaw<CaptureSource::Kind>("window"), CaptureSource::Kind::window);
  EXPECT_EQ(enumFromRaw<CaptureSource::Kind>("application"), CaptureSource::Kind::application);
  EXPECT_EQ(enumFromRaw<CaptureSource::Kind>("Display"), std::nullopt);
  EXPECT_EQ(rawValue(CaptureSource::Kind::window), "window");
}

TEST(CaptureSource, ComparedAndHashedOverAllFields) {
  const CaptureSource main{"display-1", CaptureSource::Kind::display, "Main Display", "1512 × 982",
                           {1512, 982}, CaptureTarget::display(1)};
  CaptureSource noSubtitle = main;
  noSubtitle.subtitle.reset();
  CaptureSource otherTarget = main;
  otherTarget.target = CaptureTarget::display(2);
  const std::unordered_set<CaptureSource> set = {main, noSubtitle, otherTarget, main};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_NE(main, noSubtitle);
}

}  // namespace
}  // namespace vx
