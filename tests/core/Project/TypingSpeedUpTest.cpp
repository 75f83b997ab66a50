#include <gtest/gtest.h>

#include <vector>

#include "core/Project/TypingSpeedUp.h"
#include "tests/core/Project/TimelineEditFixture.h"

namespace vx {
namespace {

using namespace vx::testing;

KeystrokeEvent typed(double t) { return KeystrokeEvent(UUID::random(), t, {"a"}, false); }
KeystrokeEvent shortcut(double t) { return KeystrokeEvent(UUID::random(), t, {"⌘", "S"}, true); }

// One clip [0, 10) at speed 1 from source 0, with typing at 1.0 … 3.4 and a lone key at 6.
DemoProject typingProject() {
  DemoProject p = projectWith(continuousClips({10}));
  p.metadata.keystrokes =
      CowVector<KeystrokeEvent>({typed(3.0), typed(1.0), typed(1.5), typed(2.2), typed(6.0), typed(3.4)});
  return p;
}

void expectRanges(const std::vector<TimeRange>& actual, const std::vector<TimeRange>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << i;
    EXPECT_NEAR(actual[i].duration, expected[i].duration, 1e-9) << i;
  }
}

TEST(TypingStretches, RunsOfTypedKeys) {
  DemoProject p = typingProject();
  expectRanges(TypingSpeedUp::typingStretches(p, 2, 1), {{1, 2.4}});
  // A shortcut is a command, not typing: it neither extends nor bridges a run.
  p.metadata.keystrokes.mutate().push_back(shortcut(4.0));
  p.metadata.keystrokes.mutate().push_back(shortcut(5.0));
  expectRanges(TypingSpeedUp::typingStretches(p, 2, 1), {{1, 2.4}});
  // A lower minimum finds the single key at 6 too, as a run of length 0.
  expectRanges(TypingSpeedUp::typingStretches(p, 0, 1), {{1, 2.4}, {6, 0}});

  DemoProject exact = projectWith(continuousClips({10}));
  exact.metadata.keystrokes = CowVector<KeystrokeEvent>({typed(1.0), typed(2.0)});
  expectRanges(TypingSpeedUp::typingStretches(exact, 1, 1), {{1, 1}});  // a step of exactly the gap
  expectRanges(TypingSpeedUp::typingStretches(exact, 1, 0.999), {});

  DemoProject none = projectWith(continuousClips({10}));
  none.metadata.keystrokes = CowVector<KeystrokeEvent>({shortcut(1), shortcut(4)});
  EXPECT_TRUE(TypingSpeedUp::typingStretches(none, 2, 1).empty());
}

TEST(TypingStretches, RunsCutOutOrAlreadyShrunkAreSkipped) {
  DemoProject cut = typingProject();
  cut.timeline = Timeline({videoClip(0, 0, 0.5), videoClip(0.5, 1.5, 8.5)});  // source 0.5 … 1.5 cut out
  EXPECT_TRUE(TypingSpeedUp::typingStretches(cut, 2, 1).empty());

  // Played at 4 times the speed, the 2.4 s of typing last 0.6 s: below half of the minimum 2.
  DemoProject fast = typingProject();
  fast.timeline = Timeline({videoClip(0, 0, 2.5, 4)});
  EXPECT_TRUE(TypingSpeedUp::typingStretches(fast, 2, 1).empty());
  fast.timeline = Timeline({videoClip(0, 0, 5, 2)});  // 1.2 s: still long enough
  expectRanges(TypingSpeedUp::typingStretches(fast, 2, 1), {{0.5, 1.2}});
}

TEST(TypingSpeedUp, SpeedsUpEachStretchAndCountsThoseThatChanged) {
  DemoProject p = typingProject();
  p.zoomEvents = {zoomAt(5, 1)};
  EXPECT_EQ(TypingSpeedUp::speedUpTyping(p, 2), 1);
  const auto& clips = p.timeline.clips;
  ASSERT_EQ(clips.size(), 3u);
  expectRanges({clips[0].range(), clips[1].range(), clips[2].range()}, {{0, 1}, {1, 1.2}, {2.2, 6.6}});
  EXPECT_EQ(clips[1].speed, 2);
  EXPECT_NEAR(p.duration(), 8.8, 1e-9);
  EXPECT_NEAR(p.zoomEvents[0].start, 3.8, 1e-9);
}

// The count is what changed: a factor too small to speed anything up, or stretches already at the
// fastest speed, count nothing and leave the clips as they were (no splits behind).
TEST(TypingSpeedUp, NothingChangedCountsNothing) {
  struct Case {
    const char* name;
    double factor;
    double clipSpeed;
  };
  const Case cases[] = {
      {"factor too small", 1.0005, 1},
      {"factor of 1", 1, 1},
      {"already at the fastest speed", 2, 4},
  };
  for (const Case& c : cases) {
    DemoProject p = typingProject();
    p.timeline = Timeline({videoClip(0, 0, 10 / c.clipSpeed, c.clipSpeed)});
    // At speed 4 the typing lasts 0.6 s on the timeline; a minimum of 2 would not find it.
    if (c.clipSpeed == 4)
      p.metadata.keystrokes =
          CowVector<KeystrokeEvent>({typed(1), typed(1.9), typed(2.8), typed(3.7), typed(4.6), typed(5.5)});
    ASSERT_FALSE(TypingSpeedUp::typingStretches(p, 2, 1).empty()) << c.name;
    const DemoProject before = p;
    EXPECT_EQ(TypingSpeedUp::speedUpTyping(p, c.factor), 0) << c.name;
    EXPECT_EQ(p, before) << c.name;
  }
}

TEST(TypingSpeedUp, LaterStretchesGoFirstSoEarlierOnesKeepTheirPlace) {
  DemoProject p = projectWith(continuousClips({20}));
  p.metadata.keystrokes =
      CowVector<KeystrokeEvent>({typed(1), typed(2), typed(3), typed(10), typed(11), typed(12), typed(13)});
  EXPECT_EQ(TypingSpeedUp::speedUpTyping(p, 2), 2);
  // [1, 3) becomes [1, 2); [10, 13) becomes [9, 10.5); the rest plays on at speed 1.
  const auto& clips = p.timeline.clips;
  ASSERT_EQ(clips.size(), 5u);
  expectRanges({clips[1].range(), clips[3].range()}, {{1, 1}, {9, 1.5}});
  EXPECT_EQ(clips[1].sourceStart, 1);
  EXPECT_EQ(clips[3].sourceStart, 10);
  EXPECT_NEAR(p.duration(), 17.5, 1e-9);
}

TEST(TypingSpeedUp, SpeedUpOfARange) {
  DemoProject p = projectWith(continuousClips({4, 6}));
  const DemoProject before = p;
  EXPECT_FALSE(TypingSpeedUp::speedUp(p, {1, 0.04}, 2));  // too short
  EXPECT_FALSE(TypingSpeedUp::speedUp(p, {1, 2}, 0.5));   // only speeds up
  EXPECT_EQ(p, before);

  // Across a clip edge: both clips inside the range go faster; the range's ends are split off.
  EXPECT_TRUE(TypingSpeedUp::speedUp(p, {3, 2}, 3));
  const auto& clips = p.timeline.clips;
  ASSERT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[1].speed, 3);
  EXPECT_EQ(clips[2].speed, 3);
  expectRanges({clips[1].range(), clips[2].range(), clips[3].range()},
               {{3, 1.0 / 3}, {3 + 1.0 / 3, 1.0 / 3}, {3 + 2.0 / 3, 5}});
  // The speed is limited to 4 times normal.
  DemoProject limited = projectWith(continuousClips({10}));
  EXPECT_TRUE(TypingSpeedUp::speedUp(limited, {2, 4}, 16));
  EXPECT_EQ(limited.timeline.clips[1].speed, 4);
}

}  // namespace
}  // namespace vx
