#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Project/Timeline.h"
#include "core/Util/JSONCoding.h"

namespace vx::TimelineTests {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

VideoClip makeClip(double start, double sourceStart, double duration, double speed = 1,
                   std::string asset = "a.mov") {
  return VideoClip(UUID::random(), std::move(asset), start, sourceStart, duration, speed, 0, false);
}

// Clips with the given durations, back to back from 0, each showing its own stretch of source.
Timeline backToBack(std::initializer_list<double> durations) {
  Timeline t;
  double start = 0;
  for (double d : durations) {
    t.clips.push_back(makeClip(start, 100 + start, d));
    start += d;
  }
  return t;
}

struct Shown {
  double start, sourceStart, duration;
};

void expectClips(const Timeline& t, const std::vector<Shown>& expected, const std::string& label) {
  ASSERT_EQ(t.clips.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(t.clips[i].start, expected[i].start, 1e-9) << label << " clip " << i;
    EXPECT_NEAR(t.clips[i].sourceStart, expected[i].sourceStart, 1e-9) << label << " clip " << i;
    EXPECT_NEAR(t.clips[i].duration, expected[i].duration, 1e-9) << label << " clip " << i;
  }
}

TEST(VideoClip, InitialiserFloorsDurationAndSpeed) {
  struct Case {
    double duration, speed, storedDuration, storedSpeed;
  };
  const Case cases[] = {
      {-1, 0, 0, 0.1}, {kNaN, kNaN, 0, 0.1}, {0, 0.1, 0, 0.1}, {2.5, 0.2, 2.5, 0.2}, {4, -3, 4, 0.1},
  };
  for (const Case& c : cases) {
    const VideoClip clip(UUID::random(), "a.mov", -2, -1, c.duration, c.speed, 0.25, true);
    EXPECT_EQ(clip.duration, c.storedDuration) << c.duration;
    EXPECT_EQ(clip.speed, c.storedSpeed) << c.speed;
    EXPECT_EQ(clip.start, -2);
    EXPECT_EQ(clip.sourceStart, -1);
    EXPECT_EQ(clip.transitionIn, 0.25);
    EXPECT_TRUE(clip.isMuted);
  }
}

TEST(VideoClip, DerivedValuesAndSourceTime) {
  const VideoClip clip = makeClip(2, 10, 4, 2);
  EXPECT_EQ(clip.sourceSpan(), 8);
  EXPECT_EQ(clip.range(), (TimeRange{2, 4}));
  EXPECT_EQ(clip.end(), 6);
  // No limit at either end.
  EXPECT_EQ(clip.sourceTime(0), 6);
  EXPECT_EQ(clip.sourceTime(9), 24);

  VideoClip stored = clip;  // as read from a file
  stored.duration = -3;
  EXPECT_EQ(stored.range(), (TimeRange{2, 0}));
}

TEST(Timeline, OneClipOverAWholeAsset) {
  const Timeline t("joined.mov", 12.5);
  ASSERT_EQ(t.clips.size(), 1u);
  const VideoClip& c = t.clips[0];
  EXPECT_EQ(c.asset, "joined.mov");
  EXPECT_EQ(c.start, 0);
  EXPECT_EQ(c.sourceStart, 0);
  EXPECT_EQ(c.duration, 12.5);
  EXPECT_EQ(c.speed, 1);
  EXPECT_EQ(c.transitionIn, 0);
  EXPECT_FALSE(c.isMuted);
  EXPECT_NE(c.id, Timeline("joined.mov", 12.5).clips[0].id);
  EXPECT_EQ(Timeline("x", -4).clips[0].duration, 0);
  EXPECT_EQ(Timeline("x", kNaN).clips[0].duration, 0);
}

TEST(Timeline, DurationIsTheLargestClipEnd) {
  EXPECT_EQ(Timeline().duration(), 0);
  EXPECT_EQ(backToBack({5, 3}).duration(), 8);
  // Out of order, and a negative stored duration counting as none.
  Timeline t({makeClip(6, 0, 2), makeClip(0, 0, 3)});
  VideoClip negative = makeClip(9, 0, 0);
  negative.duration = -5;
  t.clips.push_back(negative);
  EXPECT_EQ(t.duration(), 9);
}

TEST(Timeline, ClipAtATime) {
  const Timeline t = backToBack({5, 3});
  const VideoClip* first = &t.clips[0];
  const VideoClip* second = &t.clips[1];
  struct Case {
    double at;
    const VideoClip* expected;
  };
  const Case cases[] = {
      {0, first}, {4.999, first}, {5, second}, {8, second}, {100, second}, {-0.1, nullptr}, {kNaN, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(t.clip(c.at), c.expected) << c.at;

  for (double at : {0.0, 3.0, -1.0}) {
    EXPECT_EQ(Timeline().clip(at), nullptr);
    EXPECT_EQ(Timeline().sourceTime(at), std::nullopt);
    EXPECT_EQ(Timeline().timelineTime(at), std::nullopt);
  }
}

TEST(Timeline, ClipAtSkipsNegativeDurationsAndGaps) {
  VideoClip broken = makeClip(0, 50, 0);
  broken.duration = -1;
  const Timeline t({broken, makeClip(0, 0, 2), makeClip(4, 0, 2)});
  EXPECT_EQ(t.clip(1), &t.clips[1]);
  EXPECT_EQ(t.clip(3), nullptr);  // the gap between 2 and 4
  EXPECT_EQ(t.clip(6), &t.clips[2]);
}

TEST(Timeline, SourceAndTimelineTimes) {
  const Timeline t({makeClip(2, 10, 4, 2)});
  struct Case {
    double at;
    std::optional<double> source;
  };
  // Past the end the source time holds at the clip's end, so the last picture stays.
  const Case sourceCases[] = {{2, 10}, {3, 12}, {6, 18}, {7, 18}, {1, std::nullopt}};
  for (const Case& c : sourceCases) EXPECT_EQ(t.sourceTime(c.at), c.source) << c.at;

  const Case timelineCases[] = {{10, 2}, {17.5, 5.75}, {18, std::nullopt}, {9.99, std::nullopt}};
  for (const Case& c : timelineCases) EXPECT_EQ(t.timelineTime(c.at), c.source) << c.at;
}

TEST(Timeline, TimelineTimeTakesTheFirstClipPlayingASourceTime) {
  // The same stretch played twice, and a clip of another asset: the asset is not compared.
  const Timeline t({makeClip(0, 0, 4), makeClip(4, 2, 4, 1, "other.mov")});
  EXPECT_EQ(t.timelineTime(3), 3);
  EXPECT_EQ(t.timelineTime(5), 7);
  // A cut-out source time has none.
  const Timeline cut({makeClip(0, 0, 4), makeClip(4, 6, 4)});
  EXPECT_EQ(cut.timelineTime(5), std::nullopt);
}

TEST(Timeline, SplitCutsTheClipUnderATime) {
  VideoClip original(UUID::random(), "a.mov", 2, 10, 4, 2, 0.3, true);
  Timeline t({makeClip(0, 0, 2), original});
  t.split(3);
  ASSERT_EQ(t.clips.size(), 3u);
  const VideoClip& first = t.clips[1];
  const VideoClip& second = t.clips[2];
  EXPECT_EQ(first.id, original.id);
  EXPECT_EQ(first.start, 2);
  EXPECT_EQ(first.sourceStart, 10);
  EXPECT_EQ(first.duration, 1);
  EXPECT_NE(second.id, original.id);
  EXPECT_EQ(second.start, 3);
  EXPECT_EQ(second.sourceStart, 12);
  EXPECT_EQ(second.duration, 3);
  for (const VideoClip* half : {&first, &second}) {
    EXPECT_EQ(half->asset, "a.mov");
    EXPECT_EQ(half->speed, 2);
    EXPECT_EQ(half->transitionIn, 0.3);
    EXPECT_TRUE(half->isMuted);
  }
  EXPECT_EQ(t.duration(), 6);
}

TEST(Timeline, SplitNearAnEdgeOrOutsideChangesNothing) {
  const Timeline before({makeClip(2, 10, 4, 2)});
  for (double at : {2.0, 2.0005, 5.9995, 6.0, 1.0, 7.0, kNaN}) {
    Timeline t = before;
    t.split(at);
    EXPECT_EQ(t, before) << at;
  }
}

TEST(Timeline, RemoveCutsARangeAndClosesTheGap) {
  struct Case {
    const char* label;
    Timeline timeline;
    TimeRange range;
    std::vector<Shown> expected;
  };
  const Case cases[] = {
      {"inside one clip", Timeline({makeClip(0, 0, 10)}), {3, 2}, {{0, 0, 3}, {3, 5, 5}}},
      {"at speed 2", Timeline({makeClip(0, 0, 10, 2)}), {3, 2}, {{0, 0, 3}, {3, 10, 5}}},
      {"across clips", backToBack({4, 4, 4}), {3, 6}, {{0, 100, 3}, {3, 109, 3}}},
      {"a whole clip", backToBack({4, 4, 4}), {4, 4}, {{0, 100, 4}, {4, 108, 4}}},
      {"from before 0", Timeline({makeClip(0, 0, 10)}), {-2, 3}, {{0, 1, 9}}},
      {"past the end", Timeline({makeClip(0, 0, 10)}), {8, 5}, {{0, 0, 8}}},
      {"everything", backToBack({4, 4}), {-1, 20}, {}},
      {"zero duration", Timeline({makeClip(0, 0, 10)}), {3, 0}, {{0, 0, 10}}},
      {"negative duration", Timeline({makeClip(0, 0, 10)}), {3, -2}, {{0, 0, 10}}},
  };
  for (const Case& c : cases) {
    Timeline t = c.timeline;
    t.remove(c.range);
    expectClips(t, c.expected, c.label);
  }
}

TEST(Timeline, RemoveOfNothingLeavesTheClipsAlone) {
  const Timeline before({makeClip(0, 0, 10)});
  for (TimeRange r : {TimeRange{3, 0}, TimeRange{3, -1}, TimeRange{kNaN, 2}, TimeRange{3, kNaN}}) {
    Timeline t = before;
    EXPECT_EQ(t.remove(r).duration, 0);
    EXPECT_EQ(t, before);
  }
}

// A cut end within a millisecond of a clip edge cannot split there; it moves onto the edge, and
// the returned cut is exactly what the clips lost.
TEST(Timeline, CutEndsNearAClipEdgeSnapToIt) {
  struct Case {
    const char* label;
    Timeline timeline;
    TimeRange range;
    TimeRange cut;
    std::vector<Shown> expected;
  };
  const Case cases[] = {
      {"end just before an edge",
       backToBack({6.0005, 4}),
       {4, 2},
       {4, 2.0005},
       {{0, 100, 4}, {4, 106.0005, 4}}},
      {"end just after an edge",
       backToBack({5.9995, 4}),
       {4, 2},
       {4, 1.9995},
       {{0, 100, 4}, {4, 105.9995, 4}}},
      {"start just before an edge",
       backToBack({4.0005, 6}),
       {4, 2},
       {4.0005, 1.9995},
       {{0, 100, 4.0005}, {4.0005, 106, 4.0005}}},
      {"start just after an edge",
       backToBack({3.9995, 6}),
       {4, 2},
       {3.9995, 2.0005},
       {{0, 100, 3.9995}, {3.9995, 106, 3.9995}}},
      {"both ends",
       backToBack({3.9995, 2.0010, 4}),
       {4, 2},
       {3.9995, 2.0010},
       {{0, 100, 3.9995}, {3.9995, 106.0005, 4}}},
      {"start near the timeline's end", backToBack({10}), {9.9995, 2}, {10, 1.9995}, {{0, 100, 10}}},
      {"2 ms away still splits",
       backToBack({6.002, 4}),
       {4, 2},
       {4, 2},
       {{0, 100, 4}, {4, 106, 0.002}, {4.002, 106.002, 4}}},
  };
  for (const Case& c : cases) {
    Timeline t = c.timeline;
    const double before = t.duration();
    const TimeRange cut = t.remove(c.range);
    EXPECT_NEAR(cut.start, c.cut.start, 1e-12) << c.label;
    EXPECT_NEAR(cut.duration, c.cut.duration, 1e-12) << c.label;
    const double inside = std::max(0.0, std::min(cut.end(), before) - std::max(cut.start, 0.0));
    EXPECT_NEAR(before - t.duration(), inside, 1e-12) << c.label;
    expectClips(t, c.expected, c.label);
  }
}

TEST(Timeline, ACutShorterThanAMillisecondInsideAClipCutsNothing) {
  // The end lies within a millisecond of the edge the first split would make.
  const Timeline before = backToBack({10});
  Timeline t = before;
  const TimeRange cut = t.remove({4, 0.0005});
  EXPECT_EQ(cut, (TimeRange{4, 0}));
  EXPECT_EQ(t, before);
}

TEST(Timeline, CloseGapsSortsStablyAndLaysClipsEndToEnd) {
  Timeline t({makeClip(4, 40, 2), makeClip(0, 0, 4), makeClip(9, 90, 1)});
  t.closeGaps();
  expectClips(t, {{0, 0, 4}, {4, 40, 2}, {6, 90, 1}}, "closeGaps");

  const VideoClip a = makeClip(3, 1, 1), b = makeClip(3, 2, 1), c = makeClip(1, 3, 1);
  Timeline ties({a, b, c});
  ties.closeGaps();
  EXPECT_EQ(ties.clips[0].id, c.id);
  EXPECT_EQ(ties.clips[1].id, a.id);
  EXPECT_EQ(ties.clips[2].id, b.id);
}

TEST(Timeline, TrimKeepsOneRange) {
  struct Case {
    TimeRange to;
    std::vector<Shown> expected;
  };
  const Case cases[] = {
      {{2, 3}, {{0, 2, 3}}},
      {{0, 4}, {{0, 0, 4}}},
      {{6, 10}, {{0, 6, 4}}},
      {{0, 10}, {{0, 0, 10}}},
  };
  for (const Case& c : cases) {
    Timeline t({makeClip(0, 0, 10)});
    t.trim(c.to);
    expectClips(t, c.expected, "trim " + std::to_string(c.to.start) + "+" + std::to_string(c.to.duration));
  }
}

TEST(Timeline, JSONRoundTripKeepsEveryFieldAsStored) {
  VideoClip stored(*UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "rec.mov", 1.5, 3, 2, 2, 0.25,
                   true);
  VideoClip odd(*UUID::fromString("00000000-0000-4000-8000-000000000001"), "", 0, 0, 0, 1, 0, false);
  odd.duration = -1;  // reading does not apply the initialiser's floors
  odd.speed = 0.25;   // but keeps to the editor's speeds
  const Timeline t({stored, odd});
  const auto text = encodeJSON(t);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"clips":[{"asset":"rec.mov","duration":2,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                   R"("isMuted":true,"sourceStart":3,"speed":2,"start":1.5,"transitionIn":0.25},)"
                   R"({"asset":"","duration":-1,"id":"00000000-0000-4000-8000-000000000001","isMuted":false,)"
                   R"("sourceStart":0,"speed":0.25,"start":0,"transitionIn":0}]})");
  const auto back = decodeJSON<Timeline>(*text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, t);
  EXPECT_EQ(std::hash<Timeline>{}(*back), std::hash<Timeline>{}(t));

  const auto withExtra = decodeJSON<Timeline>(
      R"({"clips":[{"asset":"a","duration":1,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isMuted":false,)"
      R"("sourceStart":0,"speed":1,"start":0,"transitionIn":0,"label":"ignored"}],"zoom":1})");
  ASSERT_TRUE(withExtra) << withExtra.error().describe();
  EXPECT_EQ(withExtra->clips.size(), 1u);
}

TEST(Timeline, JSONFailuresOfAnyClipKeyFailTheRead) {
  const std::vector<std::pair<std::string, std::string>> fullClip = {
      {"asset", R"("a")"},  {"duration", "1"},    {"id", R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")"},
      {"isMuted", "false"}, {"sourceStart", "0"}, {"speed", "1"},
      {"start", "0"},       {"transitionIn", "0"}};
  // A timeline of a full clip and one whose `key` is replaced or, with an empty value, left out.
  const auto withClip = [&](const std::string& key, const std::string& value) {
    const auto object = [&](bool changed) {
      std::string out;
      for (const auto& [k, v] : fullClip) {
        if (changed && k == key && value.empty()) continue;
        out += (out.empty() ? "{\"" : ",\"") + k + "\":" + (changed && k == key ? value : v);
      }
      return out + "}";
    };
    return R"({"clips":[)" + object(false) + "," + object(true) + "]}";
  };
  for (const char* key :
       {"id", "asset", "start", "sourceStart", "duration", "speed", "transitionIn", "isMuted"}) {
    const auto missing = decodeJSON<Timeline>(withClip(key, ""));
    ASSERT_FALSE(missing) << key;
    EXPECT_EQ(missing.error().kind, DecodingError::Kind::keyNotFound) << key;
    EXPECT_EQ(missing.error().describe(), "clips.1." + std::string(key) + ": missing");

    const auto null = decodeJSON<Timeline>(withClip(key, "null"));
    ASSERT_FALSE(null) << key;
    EXPECT_EQ(null.error().kind, DecodingError::Kind::valueNotFound) << key;
  }
  struct Case {
    const char* key;
    const char* value;
    DecodingError::Kind kind;
  };
  const Case wrongTypes[] = {
      {"id", "\"not-a-uuid\"", DecodingError::Kind::dataCorrupted},
      {"id", "7", DecodingError::Kind::typeMismatch},
      {"asset", "3", DecodingError::Kind::typeMismatch},
      {"start", "\"0\"", DecodingError::Kind::typeMismatch},
      {"speed", "true", DecodingError::Kind::typeMismatch},
      {"isMuted", "0", DecodingError::Kind::typeMismatch},
  };
  for (const Case& c : wrongTypes) {
    const auto result = decodeJSON<Timeline>(withClip(c.key, c.value));
    ASSERT_FALSE(result) << c.key << "=" << c.value;
    EXPECT_EQ(result.error().kind, c.kind) << c.key << "=" << c.value;
  }
  for (const char* text : {"{}", R"({"clips":{}})", R"({"clips":[1]})", "[]"}) {
    EXPECT_FALSE(decodeJSON<Timeline>(text)) << text;
  }
  EXPECT_TRUE(decodeJSON<Timeline>(R"({"clips":[]})"));
}

TEST(Timeline, JSONTimesBeyondADayAndSpeedsOutsideTheEditorsFailTheRead) {
  const auto clip = [](const std::string& key, const std::string& value) {
    std::string fields = R"("asset":"a","duration":1,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                         R"("isMuted":false,"sourceStart":0,"speed":1,"start":0,"transitionIn":0)";
    const std::string was = "\"" + key + "\":";
    const std::size_t at = fields.find(was) + was.size();
    fields.replace(at, fields.find_first_of(",", at) - at, value);
    return R"({"clips":[{)" + fields + "}]}";
  };
  struct Case {
    const char* key;
    const char* value;
    bool reads;
  };
  const Case cases[] = {
      {"duration", "1e300", false}, {"duration", "1e9", false},      {"duration", "86400.5", false},
      {"duration", "86400", true},  {"duration", "-86400", true},    {"start", "-1e9", false},
      {"sourceStart", "1e9", false},   {"transitionIn", "1e300", false},
      {"speed", "0", false},        {"speed", "0.2", false},         {"speed", "4.5", false},
      {"speed", "1e300", false},    {"speed", "0.25", true},         {"speed", "4", true},
  };
  for (const Case& c : cases) {
    const auto read = decodeJSON<Timeline>(clip(c.key, c.value));
    EXPECT_EQ(read.has_value(), c.reads) << c.key << "=" << c.value;
    if (!read && !c.reads) {
      EXPECT_EQ(read.error().kind, DecodingError::Kind::dataCorrupted) << c.key << "=" << c.value;
      EXPECT_EQ(codingPathText(read.error().codingPath), "clips.0." + std::string(c.key));
    }
  }
}

TEST(Timeline, EqualValuesHashAlike) {
  Timeline a({makeClip(0, 0, 2)});
  Timeline b = a;
  b.clips[0].sourceStart = -0.0;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Timeline>{}(a), std::hash<Timeline>{}(b));
  b.clips[0].isMuted = true;
  EXPECT_NE(a, b);
}

// --- Random splits and removals against a model of the material the timeline shows ---

struct Piece {
  std::string asset;
  double speed;
  double sourceStart;
  double duration;
};

// Joins pieces where one continues the other, so that where the clips happen to be split does not
// matter; drops pieces too short to be anything but rounding.
std::vector<Piece> joined(const std::vector<Piece>& pieces) {
  std::vector<Piece> out;
  for (const Piece& p : pieces) {
    if (p.duration < 1e-9) continue;
    if (!out.empty()) {
      Piece& last = out.back();
      if (last.asset == p.asset && last.speed == p.speed &&
          std::abs(last.sourceStart + last.duration * last.speed - p.sourceStart) < 1e-7) {
        last.duration += p.duration;
        continue;
      }
    }
    out.push_back(p);
  }
  return out;
}

std::vector<Piece> shownBy(const Timeline& t) {
  std::vector<Piece> pieces;
  for (const VideoClip& c : t.clips) pieces.push_back({c.asset, c.speed, c.sourceStart, c.duration});
  return joined(pieces);
}

// The material without what played in [a, b), worked out on the pieces alone.
std::vector<Piece> without(const std::vector<Piece>& pieces, double a, double b) {
  std::vector<Piece> out;
  double at = 0;
  for (const Piece& p : pieces) {
    const double head = std::clamp(a - at, 0.0, p.duration);
    const double tailFrom = std::clamp(b - at, 0.0, p.duration);
    if (head > 0) out.push_back({p.asset, p.speed, p.sourceStart, head});
    if (tailFrom < p.duration) {
      out.push_back({p.asset, p.speed, p.sourceStart + tailFrom * p.speed, p.duration - tailFrom});
    }
    at += p.duration;
  }
  return joined(out);
}

::testing::AssertionResult sameMaterial(const std::vector<Piece>& actual,
                                        const std::vector<Piece>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.size() << " pieces shown, " << expected.size() << " expected";
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const Piece& x = actual[i];
    const Piece& y = expected[i];
    if (x.asset != y.asset || x.speed != y.speed || std::abs(x.sourceStart - y.sourceStart) > 1e-6 ||
        std::abs(x.duration - y.duration) > 1e-6) {
      return ::testing::AssertionFailure()
             << "piece " << i << ": " << x.asset << " x" << x.speed << " from " << x.sourceStart << " for "
             << x.duration << ", expected " << y.asset << " x" << y.speed << " from " << y.sourceStart
             << " for " << y.duration;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult wellFormed(const Timeline& t) {
  std::set<UUID> ids;
  double end = 0;
  for (std::size_t i = 0; i < t.clips.size(); ++i) {
    const VideoClip& c = t.clips[i];
    if (std::abs(c.start - end) > 1e-9) {
      return ::testing::AssertionFailure() << "clip " << i << " starts at " << c.start << ", not " << end;
    }
    if (c.duration <= Timeline::kSplitMargin - 1e-12) {
      return ::testing::AssertionFailure() << "clip " << i << " is a sliver of " << c.duration << " s";
    }
    if (!ids.insert(c.id).second) return ::testing::AssertionFailure() << "clip " << i << " repeats an id";
    end = c.start + c.duration;
  }
  return ::testing::AssertionSuccess();
}

TEST(Timeline, RandomSplitsAndRemovalsKeepTheMaterialInStep) {
  std::mt19937 rng(20240611);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const auto chance = [&](double p) { return uniform(0, 1) < p; };

  const auto freshTimeline = [&] {
    Timeline t;
    const int count = std::uniform_int_distribution<int>(1, 6)(rng);
    const double speeds[] = {0.5, 1, 1.5, 2};
    for (int i = 0; i < count; ++i) {
      t.clips.emplace_back(UUID::random(), chance(0.5) ? "a.mov" : "b.mov", 0, uniform(0, 100),
                           uniform(0.5, 15), speeds[std::uniform_int_distribution<int>(0, 3)(rng)],
                           uniform(0, 1), chance(0.3));
    }
    t.closeGaps();
    return t;
  };
  // Half the points fall within a millisecond and a half of a clip edge, where the snap matters.
  const auto pickPoint = [&](const Timeline& t) {
    if (t.clips.empty() || chance(0.5)) return uniform(-0.5, t.duration() + 0.5);
    const VideoClip& c = t.clips[std::uniform_int_distribution<std::size_t>(0, t.clips.size() - 1)(rng)];
    return (chance(0.5) ? c.start : c.end()) + uniform(-0.0015, 0.0015);
  };

  Timeline t = freshTimeline();
  std::vector<Piece> material = shownBy(t);
  int snappedCuts = 0;
  for (int step = 0; step < 4000; ++step) {
    if (t.duration() < 5 || t.clips.size() > 150) {
      t = freshTimeline();
      material = shownBy(t);
    }
    const double before = t.duration();
    if (chance(0.55)) {
      t.split(pickPoint(t));
      ASSERT_NEAR(t.duration(), before, 1e-9) << "step " << step;
    } else {
      const double a = pickPoint(t);
      const double b = chance(0.3) ? a + uniform(0, 0.003) : std::max(a, pickPoint(t)) + uniform(0, 1);
      const TimeRange cut = t.remove({a, b - a});
      if (cut.duration > 0) {
        ASSERT_LE(std::abs(cut.start - a), Timeline::kSplitMargin) << "step " << step;
        ASSERT_LE(std::abs(cut.end() - b), Timeline::kSplitMargin) << "step " << step;
        if (cut.start != a || cut.end() != b) ++snappedCuts;
        material = without(material, cut.start, cut.end());
      }
      const double inside = std::max(0.0, std::min(cut.end(), before) - std::max(cut.start, 0.0));
      ASSERT_NEAR(before - t.duration(), inside, 1e-9) << "step " << step;
    }
    ASSERT_TRUE(wellFormed(t)) << "step " << step;
    ASSERT_TRUE(sameMaterial(shownBy(t), material)) << "step " << step;
  }
  EXPECT_GT(snappedCuts, 100);
}

}  // namespace
}  // namespace vx::TimelineTests
