#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Privacy/RedactionRectMath.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Project/JSONFailureCases.h"

namespace vx::RedactionTrackTests {
namespace {

const NormalizedRect kA{0.1, 0.1, 0.2, 0.1};
const NormalizedRect kB{0.3, 0.5, 0.4, 0.3};

RedactionTrack track(double start, double end, std::vector<RedactionKeyframe> keyframes) {
  return RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@b.c", "hash", std::nullopt, start, end,
                        std::move(keyframes), RedactionStyle::mask, true, true);
}

void expectRect(const std::optional<NormalizedRect>& got, const NormalizedRect& expected, const char* name) {
  ASSERT_TRUE(got) << name;
  EXPECT_NEAR(got->x, expected.x, 1e-12) << name;
  EXPECT_NEAR(got->y, expected.y, 1e-12) << name;
  EXPECT_NEAR(got->width, expected.width, 1e-12) << name;
  EXPECT_NEAR(got->height, expected.height, 1e-12) << name;
}

TEST(RedactionTrack, RectAtATime) {
  const RedactionTrack t = track(0.5, 3, {{2, kB}, {1, kA}});
  const NormalizedRect mid{0.2, 0.3, 0.3, 0.2};
  struct Case {
    const char* name;
    double at;
    std::optional<NormalizedRect> expected;
  };
  const Case cases[] = {
      {"at the start, before the first keyframe", 0.5, kA},
      {"between keyframes", 1.5, mid},
      {"after the last keyframe", 2.5, kB},
      {"at the end", 3, kB},
      {"just before the start", 0.49, std::nullopt},
      {"just after the end", 3.01, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.expected) {
      expectRect(t.rect(c.at), *c.expected, c.name);
    } else {
      EXPECT_FALSE(t.rect(c.at)) << c.name;
    }
  }
  EXPECT_FALSE(track(0, 5, {}).rect(1));
  // Keyframes at one time do not divide by zero.
  expectRect(track(0, 5, {{1, kA}, {1, kB}, {2, kB}}).rect(1.5), kB, "equal times");
  // At the instant of a jump the cover holds both places; either side of it, the one it moved to.
  const RedactionTrack jump = track(0, 5, {{0, kA}, {2, kA}, {2, kB}, {4, kB}});
  expectRect(jump.rect(2), RedactionRectMath::united(kA, kB), "at the jump");
  expectRect(jump.rect(1), kA, "before the jump");
  expectRect(jump.rect(3), kB, "after the jump");
  expectRect(jump.rect(4), kB, "at a keyframe of its own");
}

TEST(RedactionTrack, TheInitialiserSortsStablyAndRaisesTheEnd) {
  const RedactionTrack t = track(2, 1, {{3, kB}, {1, kA}, {3, kA}});
  EXPECT_EQ(t.end, 2);
  EXPECT_EQ(t.duration(), 0);
  ASSERT_EQ(t.keyframes.size(), 3u);
  EXPECT_EQ(t.keyframes[0].t, 1);
  EXPECT_EQ(t.keyframes[1].rect, kB);
  EXPECT_EQ(t.keyframes[2].rect, kA);
}

TEST(RedactionTrack, AHandEditMovesTheRestOfThePathAndHoldsWhatCameBefore) {
  const NormalizedRect moved{0.5, 0.5, 0.4, 0.2};  // kA moved and scaled ×2
  RedactionTrack t = track(0, 10, {{1, kA}, {5, {0.2, 0.1, 0.2, 0.1}}});
  t.adjust(moved, 1);
  EXPECT_FALSE(t.isAutomatic);
  ASSERT_EQ(t.keyframes.size(), 3u);
  EXPECT_NEAR(t.keyframes[0].t, 1 - RedactionTrack::kHoldLead, 1e-12);
  EXPECT_EQ(t.keyframes[0].rect, kA);
  EXPECT_EQ(t.keyframes[1].t, 1);  // the keyframe at the edit is mapped, no second one added
  expectRect(t.keyframes[1].rect, moved, "edited keyframe");
  expectRect(t.keyframes[2].rect, {0.7, 0.5, 0.4, 0.2}, "later keyframe keeps its motion");

  // At the start there is no hold: the whole track moves.
  RedactionTrack fromStart = track(1, 10, {{1, kA}, {4, kA}});
  fromStart.adjust(kB, 1);
  ASSERT_EQ(fromStart.keyframes.size(), 2u);
  expectRect(fromStart.keyframes[1].rect, kB, "whole track");

  // Between keyframes: the interpolated rectangle is held, the edit becomes a keyframe.
  RedactionTrack between = track(0, 10, {{0, kA}, {4, kA}});
  between.adjust(kB, 2);
  ASSERT_EQ(between.keyframes.size(), 4u);
  EXPECT_EQ(between.keyframes[2].t, 2);
  expectRect(between.rect(2), kB, "new keyframe");
  expectRect(between.rect(1), kA, "before the edit");

  // A flat old rectangle scales by a tiny divisor, not by zero.
  RedactionTrack flat = track(0, 10, {{0, {0.1, 0.1, 0, 0}}});
  flat.adjust(kA, 0);
  EXPECT_TRUE(std::isfinite(flat.keyframes[0].rect.width));

  RedactionTrack empty = track(0, 10, {});
  const RedactionTrack before = empty;
  empty.adjust(kA, 1);
  EXPECT_EQ(empty, before);
}

TEST(RedactionTrack, JSONKeepsWhatIsStored) {
  RedactionTrack t = track(0.5, 3, {{0.5, kA}, {2, kB}});
  t.asset = "recording.mov";
  const auto text = encodeJSON(t);
  ASSERT_TRUE(text);
  EXPECT_EQ(decodeJSON<RedactionTrack>(*text), t);

  t.asset.reset();
  const std::string noAsset = *encodeJSON(t);
  EXPECT_EQ(noAsset.find("\"asset\""), std::string::npos);
  EXPECT_EQ(decodeJSON<RedactionTrack>(testing::withKey(noAsset, "asset", "null")), t);

  // Stored values are not sorted or clamped.
  const std::string odd = testing::withKey(
      testing::withKey(noAsset, "end", "0.25"), "keyframes",
      R"([{"t":2,"rect":{"x":0,"y":0,"width":1,"height":1}},{"t":1,"rect":{"x":0,"y":0,"width":1,"height":1}}])");
  const auto read = decodeJSON<RedactionTrack>(odd);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->end, 0.25);
  EXPECT_EQ(read->keyframes[0].t, 2);
  EXPECT_FALSE(read->rect(0.5));

  std::vector<testing::DecodeFailure> failures;
  testing::addMissingKeys(
      failures, noAsset,
      {"id", "kind", "label", "textHash", "start", "end", "keyframes", "style", "isEnabled", "isAutomatic"});
  failures.push_back({testing::withKey(noAsset, "style", R"("Mask")"),
                      "style: Cannot initialize RedactionStyle from invalid String value Mask"});
  failures.push_back({testing::withKey(noAsset, "kind", R"("passport")"),
                      "kind: Cannot initialize SensitiveKind from invalid String value passport"});
  failures.push_back({testing::withKey(noAsset, "keyframes", R"([{"t":1}])"), "keyframes.0.rect: missing"});
  testing::expectDecodeFailures<RedactionTrack>(failures);
}

TEST(RedactionRectMath, OverlapUnionGrowthAndNearness) {
  using namespace RedactionRectMath;
  const NormalizedRect unit{0, 0, 0.5, 0.5};
  EXPECT_EQ(intersectionOverUnion(unit, {0.6, 0.6, 0.2, 0.2}), 0);
  EXPECT_EQ(intersectionOverUnion(unit, unit), 1);
  EXPECT_EQ(intersectionOverUnion({0.1, 0.1, 0, 0}, {0.1, 0.1, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(intersectionOverUnion(unit, {0.25, 0, 0.5, 0.5}), 1.0 / 3);
  EXPECT_EQ(united(unit, {0.5, 0.25, 0.25, 0.5}), (NormalizedRect{0, 0, 0.75, 0.75}));

  const NormalizedRect grown = inset({0.05, 0.2, 0.9, 0.1}, 0.1, 0.05);
  EXPECT_EQ(grown.x, 0);
  EXPECT_EQ(grown.width, 1);
  EXPECT_NEAR(grown.y, 0.15, 1e-12);
  EXPECT_NEAR(grown.height, 0.2, 1e-12);
  EXPECT_EQ(inset({0.5, 0.5, 0.1, 0.1}, -0.2, -0.2).width, 0);

  EXPECT_TRUE(touches(unit, {0.52, 0, 0.1, 0.1}, 0.02));
  EXPECT_FALSE(touches(unit, {0.53, 0, 0.1, 0.1}, 0.02));
  EXPECT_EQ(maxX(kB), 0.7);
  EXPECT_DOUBLE_EQ(maxY(kB), 0.8);
}

}  // namespace
}  // namespace vx::RedactionTrackTests
