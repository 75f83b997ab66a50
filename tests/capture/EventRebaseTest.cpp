#include "capture/EventRebase.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

// A video of 10 s whose first frame was taken at event time 2.
constexpr double kDuration = 10, kOffset = 2;

TEST(EventRebaseTest, EventsInsideTheVideoMoveBackByTheOffset) {
  struct Case {
    double t;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {1.9995, 0},            // just before the first frame: kept at its start
      {1.998, std::nullopt},  // too early
      {2, 0},
      {7.5, 5.5},
      {12.0005, 10.0005},  // just after the end: kept
      {12.002, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<CursorSample> samples{{c.t, {0.5, 0.5}, CursorKind::arrow}};
    const std::vector<ClickEvent> clicks{ClickEvent(UUID::random(), c.t, {0.5, 0.5}, MouseButton::left)};
    const std::vector<KeystrokeEvent> keys{KeystrokeEvent(UUID::random(), c.t, {"\u21A9"}, false)};
    const RecordingMetadata moved = EventRebase::rebase(samples, clicks, keys, {}, kDuration, kOffset);
    ASSERT_EQ(moved.cursorSamples.size(), c.expected ? 1u : 0u) << c.t;
    ASSERT_EQ(moved.clicks.size(), c.expected ? 1u : 0u) << c.t;
    ASSERT_EQ(moved.keystrokes.size(), c.expected ? 1u : 0u) << c.t;
    if (!c.expected) continue;
    EXPECT_NEAR(moved.cursorSamples[0].t, *c.expected, 1e-9) << c.t;
    EXPECT_NEAR(moved.clicks[0].t, *c.expected, 1e-9) << c.t;
    EXPECT_NEAR(moved.keystrokes[0].t, *c.expected, 1e-9) << c.t;
    EXPECT_EQ(moved.keystrokes[0].keys, keys[0].keys);
  }
}

TEST(EventRebaseTest, DragEndsMoveWithTheirClicksAndOrderIsKept) {
  const std::vector<ClickEvent> clicks{
      ClickEvent(UUID::random(), 2.5, {0.1, 0.1}, MouseButton::left, false, true, 4.0),
      ClickEvent(UUID::random(), 1.9995, {0.2, 0.2}, MouseButton::right, false, true, 1.9999),
      ClickEvent(UUID::random(), 3, {0.3, 0.3}, MouseButton::left),
  };
  const RecordingMetadata moved = EventRebase::rebase({}, clicks, {}, {}, kDuration, kOffset);
  ASSERT_EQ(moved.clicks.size(), 3u);
  EXPECT_EQ(moved.clicks[0].id, clicks[0].id);
  EXPECT_EQ(moved.clicks[0].dragEnd, 2.0);
  EXPECT_EQ(moved.clicks[1].dragEnd, 0.0);
  EXPECT_EQ(moved.clicks[2].dragEnd, std::nullopt);
  EXPECT_EQ(moved.clicks[2].position, (UnitPoint2{0.3, 0.3}));
}

TEST(EventRebaseTest, FocusSpansAreCutToTheVideo) {
  struct Case {
    AppFocusSpan span;
    std::optional<AppFocusSpan> expected;
  };
  const Case cases[] = {
      {{1, 3, "a", "A"}, AppFocusSpan{0, 2, "a", "A"}},    // begins before the first frame
      {{11, 5, "b", "B"}, AppFocusSpan{9, 1, "b", "B"}},   // runs past the end
      {{4, 2, "c", "C"}, AppFocusSpan{2, 2, "c", "C"}},    // inside
      {{13, 1, "d", "D"}, std::nullopt},                   // after the end
      {{0.5, 1.5, "e", "E"}, std::nullopt},                // ends at the first frame
      {{12, 3, "f", "F"}, AppFocusSpan{10, 0, "f", "F"}},  // starts at the end
  };
  for (const Case& c : cases) {
    const RecordingMetadata moved = EventRebase::rebase({}, {}, {}, std::vector{c.span}, kDuration, kOffset);
    const std::vector<AppFocusSpan> expected =
        c.expected ? std::vector{*c.expected} : std::vector<AppFocusSpan>{};
    EXPECT_EQ(moved.appSpans, expected) << c.span.bundleID;
  }
}

TEST(EventRebaseTest, TheResultCarriesTheDefaultsOfANewRecording) {
  const RecordingMetadata moved = EventRebase::rebase({}, {}, {}, {}, kDuration, kOffset);
  EXPECT_EQ(moved, RecordingMetadata(kDuration));
  EXPECT_EQ(moved.captureSize, (Size2{1920, 1080}));
  EXPECT_EQ(moved.scaleFactor, 2);
  EXPECT_EQ(moved.health, CaptureHealth());
  EXPECT_FALSE(moved.rawCursorSamples.has_value());
}

}  // namespace
}  // namespace vx
