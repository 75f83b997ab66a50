#include "core/Privacy/RedactionTracker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/Privacy/RedactionRectMath.h"

namespace vx {
namespace {

constexpr NormalizedRect kBox{0.2, 0.4, 0.2, 0.05};

RedactionSighting seen(double t, NormalizedRect rect, std::string hash = "h",
                       SensitiveKind kind = SensitiveKind::email,
                       std::string label = "a\u2022\u2022\u2022@b\u2022\u2022\u2022.c") {
  return {t, rect, kind, std::move(hash), std::move(label), {}, std::nullopt};
}

NormalizedRect shifted(NormalizedRect r, double dx, double dy = 0) {
  return {r.x + dx, r.y + dy, r.width, r.height};
}

// The times of a track's keyframes, each once (where the text moved, the cover steps from one
// rectangle to the next with two keyframes at one time).
std::vector<double> keyTimes(const RedactionTrack& track) {
  std::vector<double> out;
  for (const RedactionKeyframe& k : track.keyframes)
    if (out.empty() || out.back() != k.t) out.push_back(k.t);
  return out;
}

// A text read narrower at first than later where it stands (a key printed in two goes, a reading of
// its middle alone) is covered whole from its first frame there; once it moves, each place is its own.
TEST(RedactionTracker, ACoverIsTheWholeTextFromItsFirstFrameWhereItStands) {
  const RedactionTracker tracker({0, 1, 2, 3}, {}, 1, 4);
  const NormalizedRect part{0.2, 0.4, 0.12, 0.05};
  const NormalizedRect middle{0.25, 0.401, 0.08, 0.049};
  const std::vector<RedactionSighting> sightings = {
      seen(0, part, "part", SensitiveKind::apiKey, "sk-\u2026abcd"),
      seen(1, middle, "middle", SensitiveKind::secret, "\u2022\u2022\u2022"),
      seen(2, kBox, "whole", SensitiveKind::apiKey, "sk-\u2026wxyz"),
      seen(3, shifted(kBox, 0, -0.1), "whole", SensitiveKind::apiKey, "sk-\u2026wxyz")};
  const auto tracks = tracker.tracks(sightings, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(tracks.size(), 1u);
  const NormalizedRect whole = RedactionRectMath::inset(kBox, 0.05 * 0.4, 0.05 * 0.4);
  for (const double t : {0.0, 0.5, 1.0, 1.5, 2.0}) {
    const auto cover = tracks[0].rect(t);
    ASSERT_TRUE(cover) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, whole, 1e-9)) << t;
  }
  const auto moved = tracks[0].rect(3);
  ASSERT_TRUE(moved);
  EXPECT_LT(moved->y, 0.35) << "where it moved the cover is its new place";
}

TEST(RedactionTracker, SpansReachTheExaminedTimesAround) {
  const RedactionTracker oneScan({5}, {}, 16.0 / 9, 10);
  EXPECT_TRUE(oneScan.tracks({}, std::nullopt, RedactionStyle::mask).empty());

  const std::vector<RedactionSighting> once = {seen(5, kBox)};
  const auto single = oneScan.tracks(once, "screen.mov", RedactionStyle::blur);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].start, 0);
  EXPECT_EQ(single[0].end, 10);
  EXPECT_EQ(single[0].asset, "screen.mov");
  EXPECT_EQ(single[0].style, RedactionStyle::blur);
  EXPECT_TRUE(single[0].isEnabled && single[0].isAutomatic);
  ASSERT_EQ(single[0].keyframes.size(), 1u);
  // 40 % of the text's height on each side, the same in pixels across.
  const double dy = 0.05 * 0.4;
  const double dx = dy / (16.0 / 9);
  const NormalizedRect& grown = single[0].keyframes[0].rect;
  EXPECT_NEAR(grown.x, 0.2 - dx, 1e-12);
  EXPECT_NEAR(grown.y, 0.4 - dy, 1e-12);
  EXPECT_NEAR(grown.width, 0.2 + 2 * dx, 1e-12);
  EXPECT_NEAR(grown.height, 0.05 + 2 * dy, 1e-12);

  // A sighting between scan times is an examined time of its own.
  const RedactionTracker scans({1, 2, 3, 4}, {}, 1, 10);
  const std::vector<RedactionSighting> between = {seen(2.5, kBox)};
  const auto off = scans.tracks(between, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].start, 2);
  EXPECT_EQ(off[0].end, 3);
}

// Where the scan saw a new text appear, the cover starts there when that is before the examined
// time ahead of its first sighting (the examination then read it wrong or not at all).
TEST(RedactionTracker, ACoverStartsWhereItsTextAppeared) {
  const RedactionTracker scans({1, 2, 3, 4}, {}, 1, 10);
  const struct {
    std::optional<double> appeared;
    double start;
  } cases[] = {{std::nullopt, 2}, {1.37, 1.37}, {2.6, 2}, {0.2, 0.2}};
  for (const auto& c : cases) {
    RedactionSighting first = seen(3, kBox);
    first.appeared = c.appeared;
    const auto made = scans.tracks(std::vector{first, seen(4, kBox)}, std::nullopt, RedactionStyle::mask);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0].start, c.start) << c.appeared.value_or(-1);
  }
}

// Typing that led up to a text moves its cover's start back, but not over the typing of other text
// before it appeared (a command typed at the prompt before the key).
TEST(RedactionTracker, TypingReachesBackNoFurtherThanTheTextsAppearance) {
  std::vector<double> typing;
  for (double t = 6.5; t <= 12.1; t += 0.4) typing.push_back(t);
  const RedactionTracker scans({11, 12.5, 13}, typing, 1, 20);
  const struct {
    std::optional<double> appeared;
    double start;
  } cases[] = {{std::nullopt, 6.25}, {10.5, 10.25}, {6.6, 6.35}};
  for (const auto& c : cases) {
    RedactionSighting first = seen(12.5, kBox);
    first.appeared = c.appeared;
    const auto made = scans.tracks(std::vector{first, seen(13, kBox)}, std::nullopt, RedactionStyle::mask);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].start, c.start, 1e-9) << c.appeared.value_or(-1);
  }
}

// The margin around a text stops at the characters beside it on its line; above and below, and on
// a side with nothing beside it, it is the whole margin.
TEST(RedactionTracker, TheMarginStopsAtTheCharactersBesideTheText) {
  const RedactionTracker scans({1}, {}, 2, 10);
  const double margin = kBox.height * RedactionTracker::kMargin;  // 0.02 high, 0.01 across
  const struct {
    SideRoom room;
    double left, right;
  } cases[] = {{{}, 0.01, 0.01}, {{0.0, std::nullopt}, 0, 0.01}, {{0.004, 0.5}, 0.004, 0.01}};
  for (const auto& c : cases) {
    RedactionSighting s = seen(1, kBox);
    s.room = c.room;
    const auto made = scans.tracks(std::vector{s}, std::nullopt, RedactionStyle::mask);
    ASSERT_EQ(made.size(), 1u);
    const NormalizedRect& r = made[0].keyframes.front().rect;
    EXPECT_NEAR(r.x, kBox.x - c.left, 1e-12);
    EXPECT_NEAR(r.x + r.width, kBox.x + kBox.width + c.right, 1e-12);
    EXPECT_NEAR(r.y, kBox.y - margin, 1e-12);
    EXPECT_NEAR(r.height, kBox.height + 2 * margin, 1e-12);
  }
}

// A key on a page scrolling faster than its boxes overlap, misread on one frame in a character of
// its label: one item. A secret's label shows nothing of it, and a key of another label or size is
// another item (beside the key's own track, whose one miss is forgiven).
TEST(RedactionTracker, AKeyMisreadWhileItScrollsIsOneItem) {
  const RedactionTracker scans({1, 2, 3}, {}, 1, 4);
  const auto key = [](double t, double y, std::string hash, std::string label, double width = 0.2,
                      SensitiveKind kind = SensitiveKind::apiKey) {
    return seen(t, {0.2, y, width, 0.04}, std::move(hash), kind, std::move(label));
  };
  const struct {
    const char* what;
    RedactionSighting misread;
    std::size_t tracks;
  } cases[] = {
      {"a character of the label misread", key(2, 0.4, "k2", "AKIA\u2026MPIE"), 1},
      {"misread where the label does not show", key(2, 0.4, "k2", "AKIA\u2026MPLE"), 1},
      {"two characters differ", key(2, 0.4, "k2", "AKIA\u2026MZIE"), 2},
      {"another size", key(2, 0.4, "k2", "AKIA\u2026MPIE", 0.3), 2},
      {"far away", key(2, 0.1, "k2", "AKIA\u2026MPIE"), 2},
  };
  for (const auto& c : cases) {
    const std::vector<RedactionSighting> sightings{key(1, 0.5, "k1", "AKIA\u2026MPLE"), c.misread,
                                                   key(3, 0.3, "k1", "AKIA\u2026MPLE")};
    EXPECT_EQ(scans.tracks(sightings, std::nullopt, RedactionStyle::mask).size(), c.tracks) << c.what;
  }
  const std::string bullets = "\u2022\u2022\u2022";
  const std::vector<RedactionSighting> secrets{key(1, 0.5, "s1", bullets, 0.2, SensitiveKind::secret),
                                               key(2, 0.4, "s2", bullets, 0.2, SensitiveKind::secret),
                                               key(3, 0.3, "s1", bullets, 0.2, SensitiveKind::secret)};
  EXPECT_EQ(scans.tracks(secrets, std::nullopt, RedactionStyle::mask).size(), 2u);
}

TEST(RedactionTracker, OneMissIsForgivenTwoCloseTheTrack) {
  const RedactionTracker scans({1, 2, 3, 4}, {}, 1, 10);
  const std::vector<RedactionSighting> gapOfOne = {seen(2, kBox), seen(4, kBox)};
  const auto joined = scans.tracks(gapOfOne, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(keyTimes(joined[0]), (std::vector<double>{2, 4}));
  EXPECT_EQ(joined[0].start, 1);
  EXPECT_EQ(joined[0].end, 10);

  const std::vector<RedactionSighting> gapOfTwo = {seen(4, kBox), seen(1, kBox)};
  const auto split = scans.tracks(gapOfTwo, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].start, 0);
  EXPECT_EQ(split[0].end, 2);
  EXPECT_EQ(split[1].start, 3);
  EXPECT_EQ(split[1].end, 10);
}

TEST(RedactionTracker, LinkingByPlaceAndText) {
  const RedactionTracker scans({1, 2}, {}, 1, 3);
  // Everything scrolled up by 0.2: the known texts follow through the common shift.
  const NormalizedRect other{0.6, 0.7, 0.2, 0.05};
  const std::vector<RedactionSighting> scrolled = {seen(1, kBox, "a"), seen(1, other, "b"),
                                                   seen(2, shifted(kBox, 0, -0.2), "a"),
                                                   seen(2, shifted(other, 0, -0.2), "b")};
  EXPECT_EQ(scans.tracks(scrolled, std::nullopt, RedactionStyle::mask).size(), 2u);

  // A new text in the place of an old one continues it only with enough overlap.
  const std::vector<RedactionSighting> replaced = {seen(1, kBox, "a"), seen(2, shifted(kBox, 0.02), "b"),
                                                   seen(3, shifted(kBox, 0.02), "b")};
  const auto continued =
      RedactionTracker({1, 2, 3}, {}, 1, 4).tracks(replaced, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(continued.size(), 1u);
  EXPECT_EQ(continued[0].textHash, "b") << "the more frequent hash";
  const std::vector<RedactionSighting> apart = {seen(1, kBox, "a"), seen(2, shifted(kBox, 0.15), "b")};
  EXPECT_EQ(scans.tracks(apart, std::nullopt, RedactionStyle::mask).size(), 2u);
}

// Most of the screen stands still while a settings page scrolls its key and the password below it
// up by the key's row: the common shift is none, and the password lands where the key was. Each
// keeps its own track all the same, so that switching the key's cover off uncovers the key alone.
TEST(RedactionTracker, AMovedItemKeepsItsOwnTrack) {
  const NormalizedRect key{0.2, 0.30, 0.3, 0.03};
  const NormalizedRect password{0.2, 0.34, 0.2, 0.03};
  std::vector<RedactionSighting> sightings;
  for (double t : {1.0, 2.0, 3.0}) {
    for (int i = 0; i < 3; ++i)
      sightings.push_back(seen(t, {0.6, 0.1 + 0.1 * i, 0.2, 0.03}, "still" + std::to_string(i)));
    const double dy = t == 1.0 ? 0 : -0.04;
    sightings.push_back(seen(t, shifted(key, 0, dy), "key", SensitiveKind::apiKey));
    sightings.push_back(seen(t, shifted(password, 0, dy), "password", SensitiveKind::secret));
  }
  const auto made =
      RedactionTracker({1, 2, 3}, {}, 1, 4).tracks(sightings, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(made.size(), 5u);
  for (const RedactionTrack& track : made) {
    EXPECT_EQ(track.start, 0) << track.textHash;
    EXPECT_EQ(track.end, 4) << track.textHash;
  }
  const auto trackOf = [&](const std::string& hash) {
    return std::find_if(made.begin(), made.end(),
                        [&](const RedactionTrack& t) { return t.textHash == hash; });
  };
  ASSERT_NE(trackOf("key"), made.end());
  ASSERT_NE(trackOf("password"), made.end());
  EXPECT_EQ(trackOf("key")->kind, SensitiveKind::apiKey);
  EXPECT_EQ(trackOf("password")->kind, SensitiveKind::secret);
  // Between the two sightings the text may be anywhere on its way: the cover holds both places.
  for (double t : {1.0, 1.01, 1.5, 1.99}) {
    const auto cover = trackOf("password")->rect(t);
    ASSERT_TRUE(cover) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, password)) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, shifted(password, 0, -0.04))) << t;
  }
  // Once it has come to rest, the cover is its own place again (at the instant of arrival itself it
  // holds both, as a frame shown then may be either side of it).
  for (double t : {2.05, 2.5, 3.5}) {
    const auto cover = trackOf("password")->rect(t);
    ASSERT_TRUE(cover) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, shifted(password, 0, -0.04))) << t;
    EXPECT_FALSE(RedactionRectMath::contains(*cover, password)) << t;
  }
}

// The recogniser loses the key while the page scrolls, and sees the password below it again only
// when the page has come to rest: the key has moved with its neighbour, and its cover holds both
// places over the stretch, and on until its track ends.
TEST(RedactionTracker, AMissedTextMovesWithItsNeighbour) {
  const NormalizedRect key{0.2, 0.30, 0.3, 0.03};
  const NormalizedRect password{0.2, 0.36, 0.2, 0.03};
  const NormalizedRect still{0.6, 0.05, 0.2, 0.03};
  const std::vector<RedactionSighting> sightings = {
      seen(1, key, "key", SensitiveKind::apiKey),
      seen(1, password, "password", SensitiveKind::secret),
      seen(1, still, "still"),
      seen(2, still, "still"),
      seen(3, still, "still"),
      seen(3, shifted(password, 0, -0.1), "password", SensitiveKind::secret)};
  const auto made =
      RedactionTracker({1, 2, 3, 4}, {}, 1, 5).tracks(sightings, std::nullopt, RedactionStyle::mask);
  const auto keyTrack =
      std::find_if(made.begin(), made.end(), [](const RedactionTrack& t) { return t.textHash == "key"; });
  ASSERT_NE(keyTrack, made.end());
  for (double t : {1.0, 1.5, 2.5, 2.99}) {
    const auto cover = keyTrack->rect(t);
    ASSERT_TRUE(cover) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, key)) << t;
    EXPECT_TRUE(RedactionRectMath::contains(*cover, shifted(key, 0, -0.1))) << t;
  }
  EXPECT_EQ(keyTrack->end, 4);
  // A text missed beside neighbours that stood still is supposed where it was.
  const std::vector<RedactionSighting> gone = {seen(1, key, "key"), seen(1, still, "still"),
                                               seen(2, still, "still")};
  const auto left = RedactionTracker({1, 2, 3}, {}, 1, 4).tracks(gone, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(keyTimes(left[0].textHash == "key" ? left[0] : left[1]), (std::vector<double>{1}));
}

// A text at rest for five seconds that then moves: its cover does not grow towards the next place
// while the text stands still, only over the stretch in which it moved.
TEST(RedactionTracker, CoversWidenOnlyWhereTheTextMoves) {
  std::vector<RedactionSighting> sightings;
  std::vector<double> times;
  for (int i = 0; i <= 11; ++i) {
    const double t = 0.5 * i;
    times.push_back(t);
    sightings.push_back(seen(t, t <= 5.0 ? kBox : shifted(kBox, 0, -0.1)));
  }
  const auto made = RedactionTracker(times, {}, 1, 6).tracks(sightings, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(made.size(), 1u);
  const double dy = kBox.height * RedactionTracker::kMargin;
  const NormalizedRect atRest = RedactionRectMath::inset(kBox, dy, dy);
  for (double t = 0; t < 5.0 - 1e-6; t += 1.0 / 30) {
    const auto cover = made[0].rect(t);
    ASSERT_TRUE(cover);
    EXPECT_NEAR(cover->y, atRest.y, 1e-9) << t;
    EXPECT_NEAR(cover->height, atRest.height, 1e-9) << t;
  }
  const auto moving = made[0].rect(5.2);
  ASSERT_TRUE(moving);
  EXPECT_TRUE(RedactionRectMath::contains(*moving, atRest));
  EXPECT_TRUE(RedactionRectMath::contains(*moving, shifted(atRest, 0, -0.1)));
  EXPECT_NEAR(made[0].rect(5.6)->y, atRest.y - 0.1, 1e-9);
}

TEST(RedactionTracker, CoverPathStepsAtEachSighting) {
  const NormalizedRect a = kBox;
  const NormalizedRect b = shifted(kBox, 0, -0.1);
  const std::vector<RedactionKeyframe> seenAt = {{1, a}, {2, a}, {3, b}, {4, b}};
  const NormalizedRect both = RedactionRectMath::united(a, b);
  EXPECT_EQ(RedactionTracker::coverPath(seenAt),
            (std::vector<RedactionKeyframe>{{1, a}, {2, a}, {2, both}, {3, both}, {3, b}, {4, b}}));
  EXPECT_TRUE(RedactionTracker::coverPath({}).empty());
  // Thinning keeps the steps and drops what stands still between them.
  EXPECT_EQ(RedactionTracker::simplify(RedactionTracker::coverPath(seenAt)),
            (std::vector<RedactionKeyframe>{{1, a}, {2, a}, {2, both}, {3, both}, {3, b}, {4, b}}));
}

// Where the scan followed the picture between two sightings of a text (`heldBefore`), the text stood
// at the earlier place up to the later sighting: the cover steps there from one place to the next
// (holding both at that instant only) instead of holding both over the stretch. A sighting that
// does not continue the track's last keyframe at the examined time before tells nothing of the
// stretch. Recognitions alone miss a text: the samples followed between them may leave it out.
TEST(RedactionTracker, ACoverStepsWhereTheScanFollowedThePicture) {
  const NormalizedRect a = kBox;
  const NormalizedRect b = shifted(kBox, 0, -0.02);
  const NormalizedRect c = shifted(kBox, 0, -0.04);
  const NormalizedRect far{0.6, 0.05, 0.2, 0.05};
  const auto held = [](RedactionSighting s) {
    s.heldBefore = true;
    return s;
  };
  const auto both = [](NormalizedRect p, NormalizedRect q) { return RedactionRectMath::united(p, q); };
  struct Case {
    const char* name;
    std::vector<double> recognitions;
    std::vector<RedactionSighting> sightings;
    std::vector<std::pair<double, NormalizedRect>> covers;  // the place the cover holds at a time
  };
  const std::vector<Case> cases = {
      {"followed picture by picture",
       {1, 2},
       {seen(1, a), held(seen(1.1, b)), held(seen(1.2, c)), seen(2, c)},
       {{1.05, a},
        {1.0999, a},
        {1.1, both(a, b)},
        {1.1001, b},
        {1.1999, b},
        {1.2, both(b, c)},
        {1.5, c},
        {2.5, c}}},
      {"not followed", {1, 2}, {seen(1, a), seen(1.1, b), seen(2, b)}, {{1.05, both(a, b)}, {1.5, b}}},
      {"missed by the recognition between",
       {1, 1.5, 2},
       {seen(1, a), held(seen(2, b))},
       {{1.2, both(a, b)}, {1.9, both(a, b)}, {2.1, b}}},
      {"a text new where it is held", {1, 2}, {held(seen(1.1, b)), seen(2, b)}, {{1.05, b}, {1.5, b}}},
      {"left out of the samples followed between recognitions",
       {1, 2},
       {seen(1, a), seen(1, far, "o"), seen(1.1, far, "o"), seen(1.2, far, "o"), held(seen(2, b)),
        seen(2, far, "o")},
       {{1.5, both(a, b)}, {2.5, b}}},
  };
  for (const Case& k : cases) {
    const auto made =
        RedactionTracker(k.recognitions, {}, 1, 3).tracks(k.sightings, std::nullopt, RedactionStyle::mask);
    const auto track =
        std::find_if(made.begin(), made.end(), [](const RedactionTrack& t) { return t.textHash == "h"; });
    ASSERT_NE(track, made.end()) << k.name;
    EXPECT_EQ(
        std::count_if(made.begin(), made.end(), [](const RedactionTrack& t) { return t.textHash == "h"; }), 1)
        << k.name;
    // Every place is as high as the text: the margin grows each alike.
    const double d = kBox.height * RedactionTracker::kMargin;
    for (const auto& [t, place] : k.covers) {
      const NormalizedRect want = RedactionRectMath::inset(place, d, d);
      const auto cover = track->rect(t);
      ASSERT_TRUE(cover) << k.name << " at " << t;
      EXPECT_NEAR(cover->y, want.y, 1e-9) << k.name << " at " << t;
      EXPECT_NEAR(cover->height, want.height, 1e-9) << k.name << " at " << t;
      EXPECT_NEAR(cover->x, want.x, 1e-9) << k.name << " at " << t;
      EXPECT_NEAR(cover->width, want.width, 1e-9) << k.name << " at " << t;
    }
  }
}

// One text read twice on one frame (its line with the field's frame, and its glyphs; or with a
// character misread) is one item: one track, with the tighter box. Two texts that only lie near
// each other stay two.
TEST(RedactionTracker, ATextReadTwiceOnOneFrameIsOneItem) {
  const NormalizedRect glyphs{0.25, 0.275, 0.3125, 0.035};
  const NormalizedRect withFrame{0.233, 0.275, 0.328, 0.065};
  struct Case {
    const char* name;
    RedactionSighting first;
    RedactionSighting second;
    std::size_t items;
    NormalizedRect kept;  // the box of the first item
    const char* hash;     // and its hash
  };
  const Case cases[] = {
      {"one hash, the glyphs within the line", seen(1, withFrame, "k"), seen(1, glyphs, "k"), 1, glyphs, "k"},
      {"a misread character, the glyphs within the line",
       seen(1, withFrame, "misread", SensitiveKind::apiKey), seen(1, glyphs, "k", SensitiveKind::apiKey), 1,
       glyphs, "k"},
      {"one hash, boxes that overlap", seen(1, glyphs, "k"), seen(1, shifted(glyphs, 0.1), "k"), 1,
       RedactionRectMath::united(glyphs, shifted(glyphs, 0.1)), "k"},
      {"other texts side by side", seen(1, glyphs, "k"), seen(1, shifted(glyphs, 0.1), "other"), 2, glyphs,
       "k"},
      {"a misread character, two segmentations of one place, neither box within the other",
       seen(1, glyphs, "ug80", SensitiveKind::apiKey),
       seen(1, {0.252, 0.27, 0.3125, 0.038}, "ugg0", SensitiveKind::apiKey), 1,
       RedactionRectMath::united(glyphs, {0.252, 0.27, 0.3125, 0.038}), "ug80"},
      {"a misread character, one box", seen(1, glyphs, "ug80", SensitiveKind::apiKey),
       seen(1, glyphs, "ugg0", SensitiveKind::apiKey), 1, glyphs, "ug80"},
      {"kinds that never mix", seen(1, withFrame, "k", SensitiveKind::email),
       seen(1, glyphs, "p", SensitiveKind::phone), 2, withFrame, "k"},
  };
  for (const Case& c : cases) {
    const auto once = RedactionTracker::readOnce({c.first, c.second});
    ASSERT_EQ(once.size(), c.items) << c.name;
    EXPECT_EQ(once[0].rect, c.kept) << c.name;
    EXPECT_EQ(once[0].textHash, c.hash) << c.name;
    const auto made = RedactionTracker({1, 2}, {}, 1, 3)
                          .tracks(std::vector{c.first, c.second}, std::nullopt, RedactionStyle::mask);
    EXPECT_EQ(made.size(), c.items) << c.name;
  }
}

// A key read two ways (8 for g) on every frame, each reading sometimes alone, and a UUID read a
// second way from the third frame on while its first reading goes on: each is one item, one track,
// with the fingerprint of the reading seen most.
TEST(RedactionTracker, ReadingsOfOnePlaceThatDifferAreOneTrack) {
  const NormalizedRect key{0.1, 0.1, 0.5, 0.035};
  const NormalizedRect keyAgain{0.101, 0.097, 0.5, 0.04};
  const NormalizedRect uuid{0.3, 0.6, 0.4, 0.035};
  const NormalizedRect uuidAgain{0.298, 0.601, 0.4, 0.036};
  const auto keyRead = [&](double t, const char* hash, NormalizedRect r) {
    return seen(t, r, hash, SensitiveKind::apiKey, "sk-\u2026ug80");
  };
  const auto uuidRead = [&](double t, const char* hash, NormalizedRect r) {
    return seen(t, r, hash, SensitiveKind::secret, "6f1c\u2026");
  };
  struct Case {
    const char* name;
    std::vector<RedactionSighting> sightings;
    const char* hash;
  };
  const Case cases[] = {
      {"both readings at once, then each alone",
       {keyRead(1, "ug80", key), keyRead(1, "ugg0", keyAgain), keyRead(2, "ugg0", keyAgain),
        keyRead(3, "ug80", key), keyRead(4, "ugg0", keyAgain), keyRead(4, "ug80", key),
        keyRead(5, "ugg0", keyAgain)},
       "ug80"},
      {"the tighter reading stands for both, whichever comes first",
       {keyRead(1, "ugg0", keyAgain), keyRead(1, "ug80", key), keyRead(2, "ug80", key),
        keyRead(2, "ugg0", keyAgain)},
       "ug80"},
      {"a second reading joins a track under way",
       {uuidRead(1, "u", uuid), uuidRead(2, "u", uuid), uuidRead(3, "u", uuid), uuidRead(3, "v", uuidAgain),
        uuidRead(4, "v", uuidAgain), uuidRead(4, "u", uuid), uuidRead(5, "u", uuid)},
       "u"},
  };
  for (const Case& c : cases) {
    const auto made =
        RedactionTracker({1, 2, 3, 4, 5}, {}, 1, 6).tracks(c.sightings, std::nullopt, RedactionStyle::mask);
    ASSERT_EQ(made.size(), 1u) << c.name;
    EXPECT_EQ(made[0].textHash, c.hash) << c.name;
    for (const RedactionSighting& s : c.sightings)
      EXPECT_TRUE(RedactionRectMath::contains(made[0].rect(s.t).value_or(NormalizedRect{}), s.rect))
          << c.name << " at " << s.t;
  }
}

TEST(RedactionTracker, KindsGiveWayInOneDirection) {
  using K = SensitiveKind;
  struct Case {
    const char* name;
    std::vector<K> kinds;  // one sighting per scan time, all at one place with one hash
    std::size_t tracks;
    K kind;
  };
  const Case cases[] = {
      {"secret, token, api key", {K::secret, K::token, K::apiKey}, 1, K::apiKey},
      {"a secret never takes over", {K::token, K::secret}, 1, K::token},
      {"an API key never turns into a token", {K::apiKey, K::token}, 1, K::apiKey},
      {"an e-mail never joins a token", {K::token, K::email}, 2, K::token},
  };
  for (const Case& c : cases) {
    std::vector<RedactionSighting> sightings;
    std::vector<double> times;
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      times.push_back(static_cast<double>(i + 1));
      sightings.push_back(seen(static_cast<double>(i + 1), kBox, "h", c.kinds[i]));
    }
    const auto made =
        RedactionTracker(times, {}, 1, 10).tracks(sightings, std::nullopt, RedactionStyle::mask);
    ASSERT_EQ(made.size(), c.tracks) << c.name;
    EXPECT_EQ(made[0].kind, c.kind) << c.name;
  }
}

TEST(RedactionTracker, CompetingSightingsAndTheLongestLabel) {
  const RedactionTracker scans({1, 2}, {}, 1, 3);
  // Two new texts near the track's place: the one overlapping more wins, the other opens a track.
  const std::vector<RedactionSighting> unequal = {
      seen(1, kBox, "h", SensitiveKind::email, "short"), seen(2, shifted(kBox, 0.05), "x"),
      seen(2, shifted(kBox, 0.01), "y", SensitiveKind::email, "longer")};
  const auto made = scans.tracks(unequal, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].label, "longer");
  EXPECT_EQ(keyTimes(made[0]), (std::vector<double>{1, 2}));
  EXPECT_EQ(keyTimes(made[1]), (std::vector<double>{2}));
  // On an equal score the sighting that comes first wins (two places as near the track's on either
  // side; two readings of one place would be one item).
  const std::vector<RedactionSighting> equal = {
      seen(1, kBox, "h", SensitiveKind::email, "a"),
      seen(2, shifted(kBox, 0.03), "x", SensitiveKind::email, "first"),
      seen(2, shifted(kBox, -0.03), "y", SensitiveKind::email, "second")};
  const auto tied = scans.tracks(equal, std::nullopt, RedactionStyle::mask);
  ASSERT_EQ(tied.size(), 2u);
  EXPECT_EQ(tied[0].label, "first");
  EXPECT_EQ(tied[1].label, "second");
}

TEST(RedactionTracker, TypingMovesTheStartBack) {
  const RedactionTracker typed({4, 5}, {3.0, 3.3, 3.6, 3.9, 4.2}, 1, 10);
  EXPECT_DOUBLE_EQ(typed.extendForTyping(4.0, 5.0), 2.75);
  const std::vector<RedactionSighting> once = {seen(5, kBox)};
  EXPECT_DOUBLE_EQ(typed.tracks(once, std::nullopt, RedactionStyle::mask)[0].start, 2.75);
  // Typing that ended long before the default start does not move it.
  const RedactionTracker early({4, 5}, {1.0, 1.2}, 1, 10);
  EXPECT_EQ(early.extendForTyping(4.0, 5.0), 4.0);
  EXPECT_EQ(early.extendForTyping(4.0, 0.5), 4.0) << "no typing before the first sighting";
}

TEST(RedactionTracker, SimplifyDropsWhatALineReproduces) {
  const std::vector<RedactionKeyframe> straight = {
      {0, kBox}, {1, shifted(kBox, 0.1)}, {2, shifted(kBox, 0.2)}};
  EXPECT_EQ(RedactionTracker::simplify(straight), (std::vector<RedactionKeyframe>{straight[0], straight[2]}));
  std::vector<RedactionKeyframe> bent = straight;
  bent[1].rect.height += 0.006;  // maxY off the line
  EXPECT_EQ(RedactionTracker::simplify(bent), bent);
  EXPECT_EQ(RedactionTracker::simplify({straight[0], straight[1]}).size(), 2u);
}

TEST(RedactionTracker, GrownRectanglesStayInTheFrame) {
  const RedactionTracker tracker({1}, {}, 0, 2);
  EXPECT_EQ(tracker.aspect, 0.01);
  const std::vector<RedactionSighting> atEdge = {seen(1, {0.0, 0.97, 0.3, 0.03})};
  const NormalizedRect r =
      RedactionTracker({1}, {}, 1, 2).tracks(atEdge, std::nullopt, RedactionStyle::mask)[0].keyframes[0].rect;
  EXPECT_EQ(r.x, 0);
  EXPECT_NEAR(r.y + r.height, 1, 1e-12);
  EXPECT_GE(r.width, 0);
}

}  // namespace
}  // namespace vx
