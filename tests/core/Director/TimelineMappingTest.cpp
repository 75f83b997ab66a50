#include "core/Director/TimelineMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::TimelineMappingTests {
namespace {

VideoClip clip(double start, double sourceStart, double duration, double speed = 1) {
  return VideoClip(UUID::random(), "screen.mov", start, sourceStart, duration, speed, 0, false);
}

ClickEvent clickAt(double t, std::optional<double> dragEnd = std::nullopt) {
  return ClickEvent(UUID::random(), t, {0.5, 0.5}, MouseButton::left, false, dragEnd.has_value(), dragEnd);
}

KeystrokeEvent keyAt(double t) { return KeystrokeEvent(UUID::random(), t, {"⌘", "K"}, true); }

TEST(TimelineMapping, MovesClicksAndKeysThroughTheirClip) {
  // The source from 10 to 20 plays at double speed from timeline 4; the rest was cut.
  const Timeline timeline({clip(4, 10, 5, 2)});
  RecordingMetadata meta(30);
  meta.clicks = {clickAt(14), clickAt(2), clickAt(25)};
  meta.keystrokes = {keyAt(1), keyAt(12)};
  meta.cursorSamples = {CursorSample{14, {0.1, 0.1}}};

  const RecordingMetadata mapped = TimelineMapping::onTimeline(meta, timeline);
  ASSERT_EQ(mapped.clicks.size(), 1u);
  EXPECT_DOUBLE_EQ(mapped.clicks[0].t, 6);
  EXPECT_EQ(mapped.clicks[0].id, meta.clicks[0].id);
  ASSERT_EQ(mapped.keystrokes.size(), 1u);
  EXPECT_DOUBLE_EQ(mapped.keystrokes[0].t, 5);
  // The rest stays in recording time.
  EXPECT_EQ(mapped.cursorSamples, meta.cursorSamples);
  EXPECT_EQ(mapped.duration, 30);
}

TEST(TimelineMapping, FirstClipInListOrderWins) {
  // Both clips play source 5; the one listed first decides.
  const Timeline timeline({clip(10, 0, 10), clip(0, 0, 10)});
  RecordingMetadata meta(10);
  meta.clicks = {clickAt(5)};
  EXPECT_DOUBLE_EQ(TimelineMapping::onTimeline(meta, timeline).clicks[0].t, 15);
}

TEST(TimelineMapping, DragEndsMoveOrFallBackToTheClick) {
  // Source 0–4 and 6–10 remain; 4–6 was cut.
  const Timeline timeline({clip(0, 0, 4), clip(4, 6, 4)});
  RecordingMetadata meta(10);
  meta.clicks = {clickAt(1, 3), clickAt(2, 7), clickAt(3, 5)};
  const RecordingMetadata mapped = TimelineMapping::onTimeline(meta, timeline);
  ASSERT_EQ(mapped.clicks.size(), 3u);
  EXPECT_DOUBLE_EQ(*mapped.clicks[0].dragEnd, 3);
  EXPECT_DOUBLE_EQ(*mapped.clicks[1].dragEnd, 5);
  EXPECT_DOUBLE_EQ(*mapped.clicks[2].dragEnd, 3);
  EXPECT_FALSE(TimelineMapping::onTimeline(RecordingMetadata(1), timeline).clicks.size());
}

TEST(TimelineMapping, NarratedMetadataCutsFocusedApplicationsWithTheClips) {
  // Source 0–4 and 6–10 remain; 4–6 was cut. One application has focus from 2 to 8.
  const Timeline timeline({clip(0, 0, 4), clip(4, 6, 4)});
  RecordingMetadata meta(10);
  meta.clicks = {clickAt(7)};
  meta.appSpans = {AppFocusSpan{2, 6, "org.example.editor", "Editor"}, AppFocusSpan{4.5, 1, "cut", "Cut"}};
  const RecordingMetadata narrated = TimelineMapping::narrated(meta, timeline);
  ASSERT_EQ(narrated.clicks.size(), 1u);
  EXPECT_DOUBLE_EQ(narrated.clicks[0].t, 5);
  ASSERT_EQ(narrated.appSpans.size(), 1u) << "the pieces meet at the cut and join; the cut one is gone";
  EXPECT_DOUBLE_EQ(narrated.appSpans[0].t, 2);
  EXPECT_DOUBLE_EQ(narrated.appSpans[0].duration, 4);
  EXPECT_EQ(narrated.appSpans[0].name, "Editor");
}

TEST(TimelineMapping, SourceRangesSplitAtClipEdges) {
  struct Case {
    Timeline timeline;
    TimeRange source;
    std::vector<TimeRange> expected;
  };
  const std::vector<Case> cases = {
      // Cut in the middle: the span loses the cut part, and what is left meets across the cut.
      {Timeline({clip(0, 0, 4), clip(4, 6, 4)}), {2, 6}, {{2, 4}}},
      // Reordered clips: the pieces lie apart.
      {Timeline({clip(0, 6, 4), clip(4, 0, 4)}), {2, 6}, {{0, 2}, {6, 2}}},
      // A split without a cut: the two pieces meet and join.
      {Timeline({clip(0, 0, 5), clip(5, 5, 5)}), {3, 4}, {{3, 4}}},
      // Double speed halves the span on the timeline.
      {Timeline({clip(4, 10, 5, 2)}), {12, 4}, {{5, 2}}},
      // Wholly cut, or empty.
      {Timeline({clip(0, 0, 4)}), {5, 2}, {}},
      {Timeline({clip(0, 0, 4)}), {1, 0}, {}},
      // Clips in another order than time still give pieces sorted by start.
      {Timeline({clip(5, 0, 5), clip(0, 5, 5)}), {3, 4}, {{0, 2}, {8, 2}}},
  };
  for (const Case& c : cases) {
    const std::vector<TimeRange> got = TimelineMapping::timelineRanges(c.source, c.timeline);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].start, c.expected[i].start, 1e-9);
      EXPECT_NEAR(got[i].duration, c.expected[i].duration, 1e-9);
    }
  }
}

}  // namespace
}  // namespace vx::TimelineMappingTests
