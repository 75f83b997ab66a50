#include "core/Privacy/ProjectRedactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx {
namespace {

const NormalizedRect kHere{0.1, 0.1, 0.3, 0.05};
const NormalizedRect kNearHere{0.12, 0.1, 0.3, 0.05};
const NormalizedRect kElsewhere{0.6, 0.7, 0.2, 0.05};

RedactionTrack track(SensitiveKind kind, std::string hash, double start, double end,
                     std::vector<NormalizedRect> rects, bool automatic = true, bool enabled = true,
                     std::optional<std::string> asset = std::nullopt) {
  std::vector<RedactionKeyframe> keyframes;
  for (std::size_t i = 0; i < rects.size(); ++i)
    keyframes.push_back({start + static_cast<double>(i), rects[i]});
  return RedactionTrack(UUID::random(), kind, "label", std::move(hash), std::move(asset), start, end,
                        std::move(keyframes), RedactionStyle::mask, enabled, automatic);
}

VideoClip clip(std::string asset, double start, double sourceStart, double duration, double speed = 1) {
  return VideoClip(UUID::random(), std::move(asset), start, sourceStart, duration, speed, 0, false);
}

RedactionScanInfo scanInfo(std::vector<TimeRange> ranges = {}) {
  RedactionScanInfo info;
  info.date = Date{std::chrono::seconds(1'800'000'000)};
  info.ranges = std::move(ranges);
  return info;
}

TEST(ProjectRedactions, AFirstScanSortsTheTracksAndKeepsTheRecord) {
  DemoProject project;
  const RedactionTrack late = track(SensitiveKind::email, "a", 5, 6, {kHere});
  const RedactionTrack early = track(SensitiveKind::email, "b", 1, 2, {kHere});
  ProjectRedactions::applyRedactionScan(project, {late, early}, scanInfo({{0, 10}}));
  ASSERT_EQ(project.redactions.size(), 2u);
  EXPECT_EQ(project.redactions[0], early);
  EXPECT_EQ(project.redactions[1], late);
  EXPECT_EQ(project.redactionScan, scanInfo({{0, 10}}));
}

TEST(ProjectRedactions, AScanKeepsTheUsersCoversAndChoices) {
  struct Case {
    const char* name;
    RedactionTrack existing;
    RedactionTrack incoming;
    bool incomingKept;
    bool incomingEnabled;
  };
  const SensitiveKind email = SensitiveKind::email;
  const Case cases[] = {
      {"hand-made cover with the same hash drops the scan's copy",
       track(email, "h", 0, 5, {kElsewhere}, false), track(email, "h", 2, 4, {kHere}), false, true},
      {"hand-made cover at the same place drops it", track(email, "other", 0, 5, {kHere}, false),
       track(email, "h", 2, 4, {kNearHere}), false, true},
      {"hand-made cover that ends where the scan's begins", track(email, "h", 0, 2, {kHere}, false),
       track(email, "h", 2, 4, {kHere}), true, true},
      {"hand-made cover of another kind", track(SensitiveKind::phone, "h", 0, 5, {kHere}, false),
       track(email, "h", 2, 4, {kHere}), true, true},
      {"switched-off automatic cover, same hash at another time",
       track(email, "h", 0, 1, {kElsewhere}, true, false), track(email, "h", 8, 9, {kHere}), true, false},
      {"switched-off automatic cover at the same place and time",
       track(email, "x", 0, 5, {kHere}, true, false), track(email, "h", 2, 4, {kNearHere}), true, false},
      {"switched-off cover of another kind at the same place",
       track(SensitiveKind::phone, "h", 0, 5, {kHere}, true, false), track(email, "h", 2, 4, {kHere}), true,
       true},
      {"a switched-off track without keyframes matches by hash only",
       track(email, "x", 0, 5, {}, true, false), track(email, "h", 2, 4, {kHere}), true, true},
      {"an enabled automatic cover is simply replaced", track(email, "h", 0, 5, {kHere}),
       track(email, "h", 2, 4, {kHere}), true, true},
  };
  for (const Case& c : cases) {
    DemoProject project;
    project.redactions = {c.existing};
    ProjectRedactions::applyRedactionScan(project, {c.incoming}, scanInfo());
    std::vector<RedactionTrack> expected;
    if (!c.existing.isAutomatic) expected.push_back(c.existing);
    if (c.incomingKept) {
      RedactionTrack arrived = c.incoming;
      arrived.isEnabled = c.incomingEnabled;
      expected.push_back(arrived);
    }
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.start < b.start; });
    EXPECT_EQ(project.redactions, expected) << c.name;
  }
}

TEST(ProjectRedactions, ASecondScanReplacesEveryAutomaticTrack) {
  DemoProject project;
  ProjectRedactions::applyRedactionScan(project, {track(SensitiveKind::email, "h", 1, 2, {kHere})},
                                        scanInfo());
  const RedactionTrack again = track(SensitiveKind::email, "h", 1, 2, {kHere});
  ProjectRedactions::applyRedactionScan(project, {again}, scanInfo());
  ASSERT_EQ(project.redactions.size(), 1u);
  EXPECT_EQ(project.redactions[0].id, again.id);
}

TEST(ProjectRedactions, ActiveCoversAtASourceTime) {
  DemoProject project;
  project.redactions = {
      track(SensitiveKind::email, "any asset", 0, 10, {kHere}),
      track(SensitiveKind::email, "disabled", 0, 10, {kHere}, true, false),
      track(SensitiveKind::email, "later", 6, 10, {kHere}),
      track(SensitiveKind::email, "screen", 0, 10, {kElsewhere}, false, true, "screen.mov"),
      track(SensitiveKind::email, "other", 0, 10, {kHere}, true, true, "other.mov"),
  };
  const auto hashes = [](const std::vector<ProjectRedactions::ActiveCover>& covers) {
    std::vector<std::string> out;
    for (const auto& cover : covers) out.push_back(cover.track->textHash);
    return out;
  };
  const auto onScreen = ProjectRedactions::activeRedactions(project, 3, "screen.mov");
  EXPECT_EQ(hashes(onScreen), (std::vector<std::string>{"any asset", "screen"}));
  EXPECT_EQ(onScreen[1].rect, kElsewhere);
  EXPECT_EQ(hashes(ProjectRedactions::activeRedactions(project, 3, std::nullopt)),
            (std::vector<std::string>{"any asset", "screen", "other"}));
  // The filling form reuses the caller's vector.
  std::vector<ProjectRedactions::ActiveCover> reused(7);
  ProjectRedactions::activeRedactions(project, 11, "screen.mov", reused);
  EXPECT_TRUE(reused.empty());
}

TEST(ProjectRedactions, UsedRangesAndWhetherTheScanIsCurrent) {
  DemoProject project;
  project.timeline.clips = {clip("a", 10, 10.03, 9.97), clip("a", 0, 0, 10)};
  EXPECT_EQ(ProjectRedactions::usedSourceRanges(project), (std::vector<TimeRange>{{0, 20}}));
  project.timeline.clips = {clip("a", 0, 0, 10), clip("b", 10, 10.06, 9.94), clip("a", 20, 30, 2, 2)};
  const auto used = ProjectRedactions::usedSourceRanges(project);
  ASSERT_EQ(used.size(), 3u);
  EXPECT_EQ(used[2], (TimeRange{30, 4}));

  project.timeline.clips = {clip("a", 0, 0.96, 10.08)};
  EXPECT_FALSE(ProjectRedactions::isRedactionScanCurrent(project)) << "never scanned";
  project.redactionScan = scanInfo({{1.0, 10.0}});
  EXPECT_TRUE(ProjectRedactions::isRedactionScanCurrent(project));
  project.timeline.clips = {clip("a", 0, 0.94, 10.06)};
  EXPECT_FALSE(ProjectRedactions::isRedactionScanCurrent(project));
  project.timeline.clips = {clip("a", 0, 1, 10)};
  project.redactionSettings.customWords = {"Acme"};
  EXPECT_FALSE(ProjectRedactions::isRedactionScanCurrent(project)) << "settings changed";
  project.redactionScan->settings = project.redactionSettings;
  project.timeline.clips.clear();
  EXPECT_TRUE(ProjectRedactions::isRedactionScanCurrent(project)) << "nothing plays";
}

TEST(ProjectRedactions, TimelineSpansOfASourceRange) {
  DemoProject project;
  project.timeline.clips = {clip("a", 5, 10, 5, 2)};
  EXPECT_EQ(ProjectRedactions::timelineSpans(project, {12, 2}), (std::vector<TimeRange>{{6, 1}}));
  EXPECT_TRUE(ProjectRedactions::timelineSpans(project, {30, 2}).empty());
  // A stretch played twice gives two spans, sorted by where they play.
  project.timeline.clips = {clip("a", 20, 0, 10), clip("a", 0, 0, 10)};
  EXPECT_EQ(ProjectRedactions::timelineSpans(project, {2, 1}), (std::vector<TimeRange>{{2, 1}, {22, 1}}));
}

TEST(ProjectRedactions, TimelineSpansOfOneAssetSkipTheClipsOfOthers) {
  DemoProject project;
  project.timeline.clips = {clip("a", 0, 0, 10), clip("b", 10, 0, 10)};
  EXPECT_EQ(ProjectRedactions::timelineSpans(project, {2, 1}, "a"), (std::vector<TimeRange>{{2, 1}}));
  EXPECT_EQ(ProjectRedactions::timelineSpans(project, {2, 1}, "b"), (std::vector<TimeRange>{{12, 1}}));
  EXPECT_TRUE(ProjectRedactions::timelineSpans(project, {2, 1}, "c").empty());
  EXPECT_EQ(ProjectRedactions::timelineSpans(project, {2, 1}, std::nullopt),
            (std::vector<TimeRange>{{2, 1}, {12, 1}}));
}

// The finder for many ranges gives what timelineSpans gives for each: clips out of source order,
// a stretch played twice, a faster clip, another asset's clip, ranges before, across and after.
TEST(ProjectRedactions, TheSpanFinderFindsWhatTimelineSpansFinds) {
  DemoProject project;
  project.timeline.clips = {clip("a", 0, 30, 10),    clip("a", 10, 0, 10), clip("b", 20, 5, 10),
                            clip("a", 30, 5, 10, 2), clip("a", 50, 0, 40), clip("a", 90, 100, 5)};
  const ProjectRedactions::TimelineSpanFinder finder(project);
  for (const TimeRange range : {TimeRange{0, 1}, TimeRange{6, 3}, TimeRange{9, 30}, TimeRange{29.5, 1},
                                TimeRange{45, 60}, TimeRange{200, 5}, TimeRange{3, 0}}) {
    for (const auto asset : {std::optional<std::string_view>(), std::optional<std::string_view>("a"),
                             std::optional<std::string_view>("b")}) {
      EXPECT_EQ(finder.spans(range, asset), ProjectRedactions::timelineSpans(project, range, asset))
          << range.start << " +" << range.duration << " in " << asset.value_or("every asset");
    }
  }
}

TEST(ProjectRedactions, SourceTimeAtAPresentationTime) {
  DemoProject project;
  project.timeline.clips = {clip("a", 0, 4, 10)};
  project.intro = TitleCard("Welcome", "", 3, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                            OverlayAnimation::fade);
  EXPECT_FALSE(ProjectRedactions::sourceTime(project, 2));
  EXPECT_EQ(ProjectRedactions::sourceTime(project, 3), 4);
  EXPECT_EQ(ProjectRedactions::sourceTime(project, 13), 14);
  EXPECT_FALSE(ProjectRedactions::sourceTime(project, 13.5)) << "in the outro";
  project.intro->text = "  ";
  EXPECT_EQ(ProjectRedactions::sourceTime(project, 2), 6) << "a blank card takes no time";
}

TEST(ProjectRedactions, TheSummaryCountsEnabledCoversByKind) {
  const auto summary = [](std::vector<std::pair<SensitiveKind, bool>> covers) {
    DemoProject project;
    for (auto [kind, enabled] : covers)
      project.redactions.push_back(
          track(kind, "h" + std::to_string(project.redactions.size()), 0, 1, {kHere}, true, enabled));
    return ProjectRedactions::redactionSummary(project);
  };
  using K = SensitiveKind;
  EXPECT_EQ(
      summary({{K::phone, true}, {K::email, true}, {K::apiKey, true}, {K::email, true}, {K::token, false}}),
      "2 emails \u00B7 1 API key \u00B7 1 phone number");
  EXPECT_EQ(summary({{K::custom, true}, {K::custom, true}, {K::custom, true}}), "3 custom matches");
  EXPECT_EQ(summary({{K::custom, true}}), "1 custom");
  EXPECT_EQ(summary({{K::apiKey, true}, {K::apiKey, true}}), "2 API keys");
  EXPECT_EQ(summary({{K::token, false}}), "");
}

// Three keys and a password, the first key seen twice (it left the screen and came back) and the
// password once as a key-like find and once by its caption: four items, not six covers.
TEST(ProjectRedactions, TheSummaryCountsItemsNotTracks) {
  using K = SensitiveKind;
  DemoProject project;
  const auto add = [&](K kind, const char* hash, bool enabled = true) {
    project.redactions.push_back(track(kind, hash, 0, 1, {kHere}, true, enabled));
  };
  add(K::apiKey, "sk");
  add(K::apiKey, "sk");
  add(K::apiKey, "akia");
  add(K::apiKey, "ghp");
  add(K::secret, "password");
  add(K::secret, "password");
  EXPECT_EQ(ProjectRedactions::redactionSummary(project), "3 API keys \u00B7 1 secret");
  // An item counts under its most telling kind, and only through its enabled covers.
  add(K::secret, "ghp");
  add(K::token, "jwt");
  add(K::email, "jwt", false);
  EXPECT_EQ(ProjectRedactions::redactionSummary(project), "3 API keys \u00B7 1 secret \u00B7 1 token");
  // Covers made by hand carry no fingerprint: each is an item.
  add(K::custom, "");
  add(K::custom, "");
  EXPECT_EQ(ProjectRedactions::redactionSummary(project),
            "3 API keys \u00B7 2 custom matches \u00B7 1 secret \u00B7 1 token");
}

}  // namespace
}  // namespace vx
