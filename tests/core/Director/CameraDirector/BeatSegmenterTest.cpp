#include <gtest/gtest.h>

#include <vector>

#include "CameraDirectorFixture.h"
#include "core/Director/CameraDirector/BeatSegmenter.h"
#include "core/Director/CameraDirector/SceneChangeDetector.h"

namespace vx {
namespace {

using testing::projectOf;
using testing::timelineWord;
namespace BS = BeatSegmenter;

std::vector<BS::Slot> voicedSlots(std::size_t n, std::vector<std::size_t> voiced) {
  std::vector<BS::Slot> slots(n);
  for (std::size_t i : voiced) slots[i].voiced = true;
  return slots;
}

std::vector<std::pair<double, double>> ranges(const std::vector<Beat>& beats) {
  std::vector<std::pair<double, double>> out;
  for (const Beat& b : beats) out.emplace_back(b.range.start, b.range.end());
  return out;
}

TEST(BeatSegmenter, ShortAndEmptyTimelines) {
  EXPECT_TRUE(BS::beats(projectOf(0)).empty());
  EXPECT_TRUE(BS::beats(DemoProject()).empty());

  DemoProject p = projectOf(1.2);
  EXPECT_EQ(BS::measure(p, {}).size(), 5u);
  p.screenSceneChanges = std::vector<double>{0.6};
  const auto beats = BS::beats(p);
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_EQ(beats[0].range, (TimeRange{0, 1.2}));
}

TEST(BeatSegmenter, ATimelineLongerThanADayHasNoBeatsAndOneSlot) {
  // Such a timeline is made only in code (a document's clips keep within a day), but the slot count
  // is checked all the same: a cast of it would leave no slot for the click to land in.
  for (const double duration : {1e300, 1e9, 86400.25}) {
    DemoProject p = projectOf(duration);
    ClickEvent click;
    click.t = duration / 2;
    p.metadata.clicks = {click};
    EXPECT_TRUE(BS::beats(p).empty()) << duration;
    const auto slots = BS::measure(p, {});
    ASSERT_EQ(slots.size(), 1u) << duration;
    EXPECT_EQ(slots[0].clicks, 1) << duration;
  }
  EXPECT_EQ(BS::measure(projectOf(86400), {}).size(), 345'600u);
}

TEST(BeatSegmenter, BoundariesBecomeCutsOnlyWithRoomOnBothSides) {
  DemoProject p = projectOf(5);
  p.screenSceneChanges = std::vector<double>{3.6, 1.0, 2.0};
  const auto beats = BS::beats(p);
  EXPECT_EQ(ranges(beats), (std::vector<std::pair<double, double>>{{0, 2}, {2, 5}}));
  EXPECT_FALSE(beats[0].startsWithSceneChange);  // 1.0 lies 1 s after its start
  EXPECT_TRUE(beats[1].startsWithSceneChange);
}

TEST(BeatSegmenter, ScreenChangesCutOutOfTheTimelineCountForNothing) {
  DemoProject p;
  p.timeline = Timeline({VideoClip(UUID::random(), "recording.mov", 0, 0, 5, 1, 0, false),
                         VideoClip(UUID::random(), "recording.mov", 5, 10, 5, 1, 0, false)});
  p.screenSceneChanges = std::vector<double>{7, 12};
  const auto beats = BS::beats(p);
  // Source 7 is cut out; source 12 plays at timeline 7.
  EXPECT_EQ(ranges(beats), (std::vector<std::pair<double, double>>{{0, 7}, {7, 10}}));
  EXPECT_FALSE(beats[0].startsWithSceneChange);
  EXPECT_TRUE(beats[1].startsWithSceneChange);
}

TEST(BeatSegmenter, SpeechBoundariesFromWords) {
  struct Case {
    const char* name;
    std::vector<TimelineWord> words;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"full stop", {timelineWord("Done.", 0, 0.5), timelineWord("next", 0.6, 0.9)}, {0.5}},
      {"question mark, lead-in", {timelineWord("Why?", 0, 0.5), timelineWord("so", 1.5, 1.7)}, {1.15}},
      {"gap of 0.7 s", {timelineWord("one", 1.0, 1.2), timelineWord("two", 1.9, 2.1)}, {1.55}},
      {"gap of 0.5 s", {timelineWord("one", 1.0, 1.2), timelineWord("two", 1.7, 1.9)}, {}},
      {"empty text never ends a sentence", {timelineWord("", 0, 0.5), timelineWord("x", 0.6, 0.9)}, {}},
      {"the last word places nothing", {timelineWord("End.", 0, 0.5)}, {}},
  };
  for (const Case& c : cases) {
    const auto got = BS::speechBoundaries(c.words, {});
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.name;
  }
}

TEST(BeatSegmenter, SpeechBoundariesFromVoicedSlots) {
  struct Case {
    const char* name;
    std::vector<std::size_t> voiced;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"three silent slots", {0, 1, 2, 3, 7, 8}, {1.4}},
      {"two silent slots", {0, 1, 2, 3, 6, 7}, {}},
      {"the first onset places nothing", {5, 6}, {}},
      {"early resumption is held at 0", {0, 4}, {0.65}},
  };
  for (const Case& c : cases) {
    const auto got = BS::speechBoundaries({}, voicedSlots(10, c.voiced));
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.name;
  }
}

TEST(BeatSegmenter, ActivityBoundariesFromRunsOfAtLeastASecond) {
  struct Case {
    const char* name;
    std::vector<std::size_t> active;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"2, 3 and 7 form one run", {2, 3, 7}, {0.5, 2.0}},
      {"half a second is too short", {2, 3}, {}},
      {"a gap of 5 slots never joins", {2, 8}, {}},
      {"two runs", {0, 1, 2, 3, 10, 13}, {0, 1, 2.5, 3.5}},
  };
  for (const Case& c : cases) {
    std::vector<BS::Slot> slots(20);
    // Each kind of activity counts.
    for (std::size_t k = 0; k < c.active.size(); ++k) {
      BS::Slot& s = slots[c.active[k]];
      if (k % 3 == 0) s.clicks = 1;
      if (k % 3 == 1) s.keys = 2;
      if (k % 3 == 2) s.travel = 0.021;
    }
    EXPECT_EQ(BS::activityBoundaries(slots), c.expected) << c.name;
  }
  std::vector<BS::Slot> still(8);
  for (BS::Slot& s : still) s.travel = 0.02;
  EXPECT_TRUE(BS::activityBoundaries(still).empty());
}

TEST(BeatSegmenter, MeasureVoiceFromWordsAndMicrophone) {
  DemoProject p = projectOf(2);
  testing::say(p, {{"a", 0.3, 0.6}, {"b", 1.0, 1.25}, {"late", 1.9, 2.5}});
  const auto words = p.timelineWords();
  std::vector<bool> voiced;
  for (const BS::Slot& s : BS::measure(p, words)) voiced.push_back(s.voiced);
  // "b" ends on a slot edge and voices slot 4 only; "late" ends past the timeline and voices nothing.
  EXPECT_EQ(voiced, (std::vector<bool>{false, true, true, false, true, false, false, false}));

  DemoProject quiet = projectOf(1);
  quiet.metadata.micLevels = CowVector<float>({0, 0.018f, 0, 0.0179f, 0, 0, 0.5f, 0, 0});
  voiced.clear();
  for (const BS::Slot& s : BS::measure(quiet, {})) voiced.push_back(s.voiced);
  EXPECT_EQ(voiced, (std::vector<bool>{true, false, true, false}));
}

TEST(BeatSegmenter, MeasureEventsAndTravel) {
  DemoProject p = projectOf(5);
  testing::click(p, 0.3);
  testing::click(p, 0.4);
  testing::click(p, 4.9);
  testing::click(p, 5);  // past the clip: dropped by the move onto the timeline
  testing::click(p, 6);
  testing::press(p, 1.1);
  p.metadata.cursorSamples = CowVector<CursorSample>({{0, {0, 0}}, {1, {1, 0}}});
  const auto slots = BS::measure(p, {});
  ASSERT_EQ(slots.size(), 20u);
  EXPECT_EQ(slots[1].clicks, 2);
  EXPECT_EQ(slots[19].clicks, 1);
  EXPECT_EQ(slots[4].keys, 1);
  EXPECT_NEAR(slots[0].travel, 0.25, 1e-5);
  EXPECT_NEAR(slots[3].travel, 0.25, 1e-5);
  EXPECT_EQ(slots[4].travel, 0);
  EXPECT_FALSE(slots[0].face);
}

TEST(BeatSegmenter, NearestFaceSample) {
  const std::vector<FaceSample> faces = {{1.0, {}, 0.0, std::nullopt}, {2.0, {}, 0.5, std::nullopt}};
  const auto at = [&](double t, double within) -> std::optional<double> {
    const auto found = BS::nearest(faces, t, within);
    return found ? std::optional(found->t) : std::nullopt;
  };
  EXPECT_EQ(at(1.34, 0.35), 1.0);
  EXPECT_EQ(at(1.36, 0.35), std::nullopt);
  EXPECT_EQ(at(1.5, 0.5), 1.0);  // a tie goes to the earlier sample
  EXPECT_EQ(at(1.6, 0.5), 2.0);
  EXPECT_EQ(at(9, 100), 2.0);
  EXPECT_EQ(at(-9, 100), 1.0);
  EXPECT_FALSE(BS::nearest({}, 1, 100));
}

TEST(BeatSegmenter, FacesMeasuredWhereTheSlotShowsRecordedTime) {
  // A gap in the timeline from 0.5 to 1.0 s leaves slots 2 and 3 without a reading; slot 4 is
  // measured but has no face near, which lowers the share.
  DemoProject p;
  p.timeline = Timeline({VideoClip(UUID::random(), "recording.mov", 0, 0, 0.5, 1, 0, false),
                         VideoClip(UUID::random(), "recording.mov", 1.0, 1.0, 0.25, 1, 0, false)});
  p.cameraAsset = "camera.mov";
  p.cameraOffset = 0.5;  // camera time = source time − 0.5, never below 0
  p.cameraFaces = CowVector<FaceSample>({{0.0, {}, 0.1, 0.5}});
  const auto beats = BS::beats(p);
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_DOUBLE_EQ(*beats[0].faceVisible, 0.4);
  EXPECT_DOUBLE_EQ(*beats[0].lookingAtCamera, 0);  // the head is tilted

  p.cameraFaces = CowVector<FaceSample>({{0.0, {}, std::nullopt, std::nullopt}});
  EXPECT_TRUE(BS::beats(p)[0].faceVisible);
  EXPECT_FALSE(BS::beats(p)[0].lookingAtCamera);

  p.cameraFaces = CowVector<FaceSample>({{0.0, {}, -0.2, std::nullopt}});
  EXPECT_DOUBLE_EQ(*BS::beats(p)[0].lookingAtCamera, 1);

  p.cameraFaces = {};
  EXPECT_FALSE(BS::beats(p)[0].faceVisible);
  EXPECT_FALSE(BS::beats(p)[0].lookingAtCamera);
}

TEST(BeatSegmenter, BeatMeasures) {
  std::vector<BS::Slot> slots(40);
  for (std::size_t i = 40; i-- > 36;) slots[i].voiced = true;
  slots[39].clicks = 2;
  slots[37].keys = 3;
  slots[38].travel = 0.5;
  const std::vector<TimelineWord> words = {timelineWord("before", 8, 9.9), timelineWord("first", 9.8, 10.3),
                                           timelineWord("last", 10.9, 11.1)};
  const BS::WordIndex index(words);
  const std::vector<double> noChanges;
  // [9, 11) ends past the last slot: slots 36…39.
  const Beat b = BS::beat({9, 2}, slots, index, noChanges);
  EXPECT_DOUBLE_EQ(b.speech, 1);
  EXPECT_EQ(b.clicks, 2);
  EXPECT_EQ(b.keys, 3);
  EXPECT_DOUBLE_EQ(b.cursorTravel, 0.25);
  EXPECT_EQ(b.text, "first");  // midpoints 8.95, 10.05 and 11
  EXPECT_FALSE(b.faceVisible);
}

TEST(BeatSegmenter, WordsOfABeatByMidpointInListOrder) {
  // Clips played out of recorded order: the list is not sorted by time, the text keeps list order.
  const std::vector<TimelineWord> words = {timelineWord("third", 4, 4.4), timelineWord("one", 0, 0.4),
                                           timelineWord("two", 1, 1.4), timelineWord("fourth", 4.5, 5.1)};
  const BS::WordIndex index(words);
  EXPECT_EQ(index.textBetween(0, 4.8), "third one two");
  EXPECT_EQ(index.textBetween(0.3, 4.3), "third two");
  EXPECT_EQ(index.textBetween(0.3, 1.2), "");
  EXPECT_EQ(index.textBetween(0, 100), "third one two fourth");
}

TEST(BeatSegmenter, BeatOpensOnANearbyScreenChange) {
  const std::vector<BS::Slot> slots(80);
  const BS::WordIndex none({});
  struct Case {
    double change;
    bool opens;
  };
  for (const Case c : {Case{9.7, true}, Case{10.75, true}, Case{9.69, false}, Case{10.76, false}}) {
    const std::vector<double> changes = {1, c.change, 19};
    EXPECT_EQ(BS::beat({10, 5}, slots, none, changes).startsWithSceneChange, c.opens) << c.change;
  }
}

TEST(SceneChangeDetector, Peaks) {
  const std::vector<double> times = {0, 1, 2, 3, 4, 5};
  struct Case {
    const char* name;
    std::vector<double> distances;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"one peak", {0, 0.1, 0.1, 0.9, 0.1, 0.1}, {3}},
      {"a much stronger one within the gap moves it", {0, 0.1, 0.1, 0.9, 2.0, 0.1}, {4}},
      {"a weaker one within the gap is dropped", {0, 0.1, 0.1, 0.9, 1.0, 0.1}, {3}},
      {"the first distance is ignored", {9, 0.1, 0.1, 0.1, 0.1, 0.1}, {}},
      {"peaks far apart", {0, 0.9, 0.1, 0.1, 0.1, 0.9}, {1, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SceneChangeDetector::peaks(times, c.distances, 2), c.expected) << c.name;
  EXPECT_TRUE(SceneChangeDetector::peaks(std::vector<double>{0, 1}, std::vector<double>{0, 9}, 2).empty());
  // Only the common length counts.
  EXPECT_EQ(SceneChangeDetector::peaks(std::vector<double>{0, 1, 2, 3, 4},
                                       std::vector<double>{0, 0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 9}, 2),
            std::vector<double>{3});
}

TEST(SceneChangeDetector, Median) {
  EXPECT_EQ(SceneChangeDetector::median(std::vector<double>{3, 1, 2}), 2);
  EXPECT_EQ(SceneChangeDetector::median(std::vector<double>{4, 1, 3, 2}), 2.5);
  EXPECT_EQ(SceneChangeDetector::median(std::vector<double>{}), 0);
}

}  // namespace
}  // namespace vx
