#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/CanvasAspect.h"
#include "core/Project/CanvasMath.h"
#include "core/Project/CanvasQuality.h"

namespace vx {
namespace {

TEST(CanvasAspect, SevenShapesInPickerOrder) {
  std::string listed;
  for (const CanvasAspect& a : CanvasAspect::all()) listed += a.id + "|" + a.name + "|" + a.detail + ";";
  EXPECT_EQ(
      listed,
      "original|Original|Match the recording;16:9|16:9|YouTube, X, docs;9:16|9:16|Reels, Shorts, TikTok;"
      "1:1|1:1|LinkedIn, Instagram;4:5|4:5|Instagram feed;4:3|4:3|Slides;21:9|21:9|Cinematic banner;");
  EXPECT_FALSE(CanvasAspect::original().ratio);
  EXPECT_EQ(CanvasAspect::wide().ratio, 16.0 / 9.0);
  EXPECT_EQ(CanvasAspect::classic().ratio, 4.0 / 3.0);
  EXPECT_EQ(CanvasAspect::ultrawide().ratio, 21.0 / 9.0);
  EXPECT_EQ(&CanvasAspect::vertical(), &CanvasAspect::all()[2]);
  const std::unordered_set<CanvasAspect> distinct(CanvasAspect::all().begin(), CanvasAspect::all().end());
  EXPECT_EQ(distinct.size(), 7u);
}

TEST(CanvasAspect, SizeForAShortEdge) {
  struct Case {
    const CanvasAspect& aspect;
    Size2 source;
    std::int64_t shortEdge;
    Size2 expected;
  };
  const Size2 any{1234, 999};
  const Case cases[] = {
      {CanvasAspect::wide(), any, 1080, {1920, 1080}},
      {CanvasAspect::vertical(), any, 1080, {1080, 1920}},
      {CanvasAspect::square(), any, 1080, {1080, 1080}},
      {CanvasAspect::portrait(), any, 1080, {1080, 1350}},
      {CanvasAspect::classic(), any, 1080, {1440, 1080}},
      {CanvasAspect::ultrawide(), any, 1080, {2520, 1080}},
      {CanvasAspect::wide(), any, 1441, {2562, 1440}},  // 2561.8 rounds up, then both sides are evened
      {CanvasAspect::original(), {2880, 1800}, 1080, {1728, 1080}},
      {CanvasAspect::original(), {1366, 768}, 1080, {1920, 1080}},  // 1920.9… → 1921 → 1920
      {CanvasAspect::original(), {1080, 1920}, 1080, {1080, 1920}},
      // No usable ratio or short edge: the source, evened.
      {CanvasAspect::original(), {1365, 0}, 1080, {1364, 0}},
      {CanvasAspect::wide(), {1365, 767}, 0, {1364, 766}},
      {CanvasAspect::original(), {-3, 767}, 1080, {-2, 766}},
      // A short edge far beyond any real canvas saturates instead of overflowing.
      {CanvasAspect::wide(), any, INT64_MAX, {INT64_MAX - 1, INT64_MAX - 1}},
  };
  for (const Case& c : cases) {
    const Size2 size = c.aspect.size(c.source, c.shortEdge);
    EXPECT_EQ(size, c.expected) << c.aspect.id << " " << c.source.width << "x" << c.source.height << " at "
                                << c.shortEdge << ": " << size.width << "x" << size.height;
  }
}

TEST(CanvasAspect, RecognisesAShapeFromASize) {
  struct Case {
    Size2 size;
    const char* expected;  // nullptr: no match
  };
  const Case cases[] = {
      {{1920, 1080}, "16:9"}, {{1366, 768}, "16:9"},     {{1000, 1000}, "1:1"},  {{1080, 1920}, "9:16"},
      {{1080, 1350}, "4:5"},  {{2520, 1080}, "21:9"},    {{1440, 900}, nullptr}, {{1920, 0}, nullptr},
      {{0, 1080}, nullptr},   {{-1920, -1080}, nullptr},
  };
  for (const Case& c : cases) {
    const auto aspect = CanvasAspect::matching(c.size, 0.02);
    if (c.expected) {
      ASSERT_TRUE(aspect) << c.size.width << "x" << c.size.height;
      EXPECT_EQ(aspect->id, c.expected);
    } else {
      EXPECT_FALSE(aspect) << c.size.width << "x" << c.size.height << " matched " << aspect->id;
    }
  }
}

TEST(CanvasQuality, CasesNamesAndRawValues) {
  std::string listed;
  for (CanvasQuality q : CanvasQuality::allCases())
    listed +=
        std::to_string(q.shortEdge()) + " " + std::string(q.name()) + " " + std::string(q.detail()) + ";";
  EXPECT_EQ(listed, "1080 1080p Smallest file;1440 1440p Sharper, still quick;2160 4K Maximum detail;");
  EXPECT_EQ(CanvasQuality::fromRaw(1440), CanvasQuality::qhd);
  EXPECT_FALSE(CanvasQuality::fromRaw(720));
  EXPECT_EQ(CanvasQuality::uhd.id(), 2160);
}

TEST(CanvasQuality, AvailableForASource) {
  using Q = CanvasQuality;
  struct Case {
    Size2 source;
    std::vector<Q> expected;
  };
  const Case cases[] = {
      {{1920, 1080}, {Q::hd}},
      {{1000, 1000}, {Q::hd}},
      {{999, 999}, {}},
      {{2560, 1440}, {Q::hd, Q::qhd}},
      {{1360, 2000}, {Q::hd, Q::qhd}},
      {{3840, 2160}, {Q::hd, Q::qhd, Q::uhd}},
      {{INT64_MAX, INT64_MAX}, {Q::hd, Q::qhd, Q::uhd}},
  };
  for (const Case& c : cases) EXPECT_EQ(Q::available(c.source), c.expected) << c.source.width;
}

TEST(CanvasQuality, MatchesAShortEdgeWithin80Pixels) {
  using Q = CanvasQuality;
  struct Case {
    Size2 size;
    std::optional<Q> expected;
  };
  const Case cases[] = {
      {{1920, 1080}, Q::hd},        {{1000, 1200}, Q::hd},  {{999, 1200}, std::nullopt},
      {{2880, 1800}, std::nullopt}, {{1440, 2560}, Q::qhd}, {{3840, 2240}, Q::uhd},
      {{3840, 2241}, std::nullopt}, {{0, 0}, std::nullopt}, {{INT64_MIN, 1080}, std::nullopt},
      {{INT64_MAX, 1520}, Q::qhd},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Q::matching(c.size), c.expected) << c.size.width << "x" << c.size.height;
}

TEST(CanvasQuality, JSONIsTheShortEdge) {
  EXPECT_EQ(encodeJSON(CanvasQuality::qhd), "1440");
  EXPECT_EQ(decodeJSON<CanvasQuality>("2160"), CanvasQuality::uhd);
  EXPECT_EQ(decodeJSON<CanvasQuality>("1080.0"), CanvasQuality::hd);
  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {"1000", ": Cannot initialize CanvasQuality from invalid Int value 1000"},
      {"1080.5", ": Parsed JSON number <1080.5> does not fit in Int."},
      {R"("1080")", ": Expected to decode Int but found a string instead."},
  };
  for (const Case& c : cases) {
    const auto quality = decodeJSON<CanvasQuality>(c.text);
    ASSERT_FALSE(quality) << c.text;
    EXPECT_EQ(quality.error().describe(), c.described) << c.text;
  }
}

TEST(CanvasMath, ShapeChangesKeepTheShortEdge) {
  struct Case {
    Size2 canvas;
    const CanvasAspect& aspect;
    Size2 expected;
  };
  const Size2 source{2880, 1800};
  const Case cases[] = {
      {{1920, 1080}, CanvasAspect::vertical(), {1080, 1920}},
      {{1080, 1920}, CanvasAspect::wide(), {1920, 1080}},
      {{1920, 1080}, CanvasAspect::original(), {1728, 1080}},
      {{1, 1}, CanvasAspect::square(), {2, 2}},  // the short edge is at least 2
      {{0, 0}, CanvasAspect::wide(), {4, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanvasMath::resizedToAspect(c.canvas, source, c.aspect), c.expected) << c.aspect.id;
}

TEST(CanvasMath, QualityChangesKeepTheShape) {
  struct Case {
    Size2 canvas;
    CanvasQuality quality;
    Size2 expected;
  };
  const Size2 source{1366, 768};
  const Case cases[] = {
      {{1920, 1080}, CanvasQuality::uhd, {3840, 2160}},
      {{1366, 768}, CanvasQuality::qhd, {2560, 1440}},   // near enough to 16:9 to become it
      {{1728, 1080}, CanvasQuality::qhd, {2304, 1440}},  // no preset: its own 1.6
      {{1080, 1728}, CanvasQuality::qhd, {1440, 2304}},
      {{1000, 0}, CanvasQuality::hd, {1080000, 1080}},  // height taken as at least 1
      {{0, 1080}, CanvasQuality::hd, {1920, 1080}},     // no width: the recording's shape
      {{-5, 1080}, CanvasQuality::hd, {1920, 1080}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanvasMath::resizedToQuality(c.canvas, source, c.quality), c.expected)
        << c.canvas.width << "x" << c.canvas.height;
  }
}

TEST(CanvasMath, ContentCoverage) {
  EXPECT_DOUBLE_EQ(CanvasMath::contentCoverage({1920, 1080}, {3840, 2160}), 1);
  EXPECT_DOUBLE_EQ(CanvasMath::contentCoverage({1080, 1080}, {1920, 1080}), 0.5625);
  EXPECT_DOUBLE_EQ(CanvasMath::contentCoverage({1080, 1920}, {1920, 1080}), 0.31640625);
  EXPECT_EQ(CanvasMath::contentCoverage({0, 1080}, {1920, 1080}), 0);
  EXPECT_EQ(CanvasMath::contentCoverage({1920, 1080}, {1920, -1}), 0);
}

}  // namespace
}  // namespace vx
