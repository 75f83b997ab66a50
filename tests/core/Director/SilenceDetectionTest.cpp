#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/Director/SilenceDetection.h"

namespace vx {
namespace {

constexpr float kQuiet = 0.001f;
constexpr float kLoud = 0.2f;

// `count` loud levels with the quiet ones at indices first…last−1.
std::vector<float> levelsQuietBetween(std::size_t count, std::size_t first, std::size_t last) {
  std::vector<float> levels(count, kLoud);
  for (std::size_t i = first; i < last; ++i) levels[i] = kQuiet;
  return levels;
}

RecordingMetadata recording(std::vector<float> levels, std::vector<double> clicks = {},
                            std::vector<double> keys = {}) {
  RecordingMetadata m;
  m.micLevels = std::move(levels);
  std::vector<ClickEvent> clickEvents;
  for (double t : clicks)
    clickEvents.emplace_back(UUID::random(), t, UnitPoint2{0.5, 0.5}, MouseButton::left);
  m.clicks = std::move(clickEvents);
  std::vector<KeystrokeEvent> keyEvents;
  for (double t : keys) keyEvents.emplace_back(UUID::random(), t, std::vector<std::string>{"A"}, false);
  m.keystrokes = std::move(keyEvents);
  return m;
}

TEST(SilenceDetector, FindsThePausesBetweenActivity) {
  struct Case {
    const char* name;
    RecordingMetadata metadata;
    double duration;
    std::vector<TimeRange> expected;
  };
  std::vector<float> levelAtThreshold = levelsQuietBetween(100, 20, 50);
  levelAtThreshold[35] = 0.018f;
  std::vector<float> levelNotANumber = levelsQuietBetween(100, 20, 50);
  levelNotANumber[35] = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"no levels, no activity", recording({}), 10, {{0.125, 9.75}}},
      {"quiet from 2 to 5 s", recording(levelsQuietBetween(100, 20, 50)), 10, {{2.125, 2.75}}},
      {"a click at 3 s cuts off the short part before it",
       recording(levelsQuietBetween(100, 20, 50), {3.0}),
       10,
       {{3.375, 1.5}}},
      {"a keystroke does the same",
       recording(levelsQuietBetween(100, 20, 50), {}, {3.0}),
       10,
       {{3.375, 1.5}}},
      {"activity outside the range does not touch it",
       recording(levelsQuietBetween(100, 20, 50), {1.0, 5.0, 8.0}),
       10,
       {{2.125, 2.75}}},
      {"long pauses on both sides of a click", recording({}, {5.0}), 10, {{0.125, 4.5}, {5.375, 4.5}}},
      {"exactly 1.2 s of quiet", recording({}), 1.2, {{0.125, 0.95}}},
      {"1.19 s of quiet is too short", recording({}), 1.19, {}},
      {"a level at the threshold breaks the run",
       recording(levelAtThreshold),
       10,
       {{2.125, 1.25}, {3.725, 1.15}}},
      {"a level that is not a number breaks the run",
       recording(levelNotANumber),
       10,
       {{2.125, 1.25}, {3.725, 1.15}}},
      {"quiet to the end", recording(levelsQuietBetween(50, 30, 50)), 5, {{3.125, 1.75}}},
      {"no duration", recording({}), 0, {}},
      {"negative duration", recording({}), -3, {}},
      {"duration not a number", recording({}), std::numeric_limits<double>::quiet_NaN(), {}},
  };
  const SilenceDetector detector;
  for (const Case& c : cases) {
    const auto spans = detector.detect(c.metadata, c.duration);
    ASSERT_EQ(spans.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_NEAR(spans[i].start, c.expected[i].start, 1e-9) << c.name;
      EXPECT_NEAR(spans[i].duration, c.expected[i].duration, 1e-9) << c.name;
      EXPECT_TRUE(spans[i].isRemoved) << c.name;
    }
  }
}

TEST(SilenceDetector, GivesEverySpanItsOwnIdentity) {
  const auto spans = SilenceDetector{}.detect(recording({}, {5.0}), 10);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NE(spans[0].id, spans[1].id);
}

TEST(SilenceDetector, QuietRangesSpreadTheLevelsOverTheDuration) {
  const SilenceDetector detector;
  // Four levels over 2 s: half a second each, whatever rate they were recorded at.
  const std::vector<float> levels = {kQuiet, kLoud, kQuiet, kQuiet};
  const auto ranges = detector.quietRanges(levels, 2);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], (TimeRange{0, 0.5}));
  EXPECT_EQ(ranges[1], (TimeRange{1, 1}));
  EXPECT_TRUE(detector.quietRanges({}, 2).empty());
  const std::vector<float> loud = {kLoud, kLoud};
  EXPECT_TRUE(detector.quietRanges(loud, 2).empty());
}

TEST(SilenceDetector, PointerMovesCountOnceTheyAddUpPastTheTravel) {
  RecordingMetadata drifting;
  std::vector<CursorSample> samples;
  for (int i = 0; i <= 9; ++i) samples.push_back({i * 0.1, {i * 0.005, 0.5}});
  drifting.cursorSamples = samples;
  const auto times = SilenceDetector::activityTimes(drifting, SilenceDetector::pointerTravel);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_DOUBLE_EQ(times[0], 0.3);
  EXPECT_DOUBLE_EQ(times[1], 0.6);
  EXPECT_DOUBLE_EQ(times[2], 0.9);

  RecordingMetadata exact;
  exact.cursorSamples = CowVector<CursorSample>({{0, {0, 0.5}}, {1, {0.012, 0.5}}});
  EXPECT_TRUE(SilenceDetector::activityTimes(exact, 0.012).empty());

  // Clicks, keys and moves together, sorted.
  RecordingMetadata all = recording({}, {2.0, 0.5}, {1.5});
  all.cursorSamples = CowVector<CursorSample>({{0, {0.1, 0.1}}, {1.0, {0.5, 0.5}}});
  EXPECT_EQ(SilenceDetector::activityTimes(all, 0.012), (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
}

TEST(SilenceDetector, SpeechNeedsEnoughLoudLevels) {
  const SilenceDetector detector;
  // loud levels spread apart among quiet ones → speech
  struct Case {
    int loud;
    bool speech;
  };
  const Case cases[] = {{0, false}, {9, false}, {10, true}, {40, true}};
  for (const Case& c : cases) {
    std::vector<float> levels(120, kQuiet);
    for (int i = 0; i < c.loud; ++i) levels[static_cast<std::size_t>(i * 3)] = 0.018f;
    EXPECT_EQ(detector.containsSpeech(levels, 1), c.speech) << c.loud;
  }
  const std::vector<float> notANumber(20, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(detector.containsSpeech(notANumber, 1));
}

}  // namespace
}  // namespace vx
