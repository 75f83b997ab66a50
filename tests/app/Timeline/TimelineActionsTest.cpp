// The timeline's actions carried out on a real application model: one undo step for each change,
// none for an unchanged document or a selection, seeks at the playhead's side of the intro card.

#include <gtest/gtest.h>

#include "app/Timeline/TimelineActions.h"
#include "appmodel/OpenDocument.h"
#include "tests/app/Timeline/TimelineWidgetFixture.h"

namespace vx::timeline_actions_tests {

using namespace timeline_fixtures;
namespace A = TimelineActionKinds;

class TimelineActionsTest : public TimelineWidgetFixture {
 protected:
  PreviewRequest perform(const TimelineAction& action, double playhead = 0) {
    return TimelineActions::perform(*model, action, playhead);
  }
};

TEST_F(TimelineActionsTest, AnActionOnAMissingItemRecordsNothing) {
  openTimeline(everyLane());
  const std::size_t steps = undoSteps();
  perform(A::MoveZoom{UUID::random(), 4});
  perform(A::DeleteOverlay{UUID::random()});
  perform(A::ResizeCaption{TrimBlock{UUID::random(), 1, 1}});
  perform(A::TrimAudio{doc().audioTracks[3].id, TrimBlock{doc().audioTracks[2].clips[0].id, 1, 2}});
  EXPECT_EQ(undoSteps(), steps) << "a clip of another track is not this track's";
  EXPECT_EQ(doc().audioTracks[2].clips[0].start, 0);
}

TEST_F(TimelineActionsTest, MovedZoomsAndOverlaysBecomeTheUsersAndRegionsKeepTheirMark) {
  DemoProject project = everyLane();
  project.zoomEvents.push_back(zoomOf(12, 2, true));
  project.overlays[1].isAutomatic = true;
  openTimeline(project);
  std::size_t steps = undoSteps();
  const UUID late = doc().zoomEvents[1].id;
  perform(A::MoveZoom{late, 0.5});
  EXPECT_EQ(doc().zoomEvents[0].id, late) << "kept in time order";
  EXPECT_FALSE(doc().zoomEvents[0].isAutomatic);
  EXPECT_TRUE(doc().zoomEvents[1].isAutomatic);
  EXPECT_EQ(undoSteps(), ++steps);
  perform(A::ResizeOverlay{TrimBlock{doc().overlays[0].id, 1, 3}});
  EXPECT_EQ(doc().overlays[0].duration, 3);
  EXPECT_FALSE(doc().overlays[0].isAutomatic);
  EXPECT_EQ(undoSteps(), ++steps);
  perform(A::MoveOverlay{doc().overlays[1].id, 7, false});
  EXPECT_EQ(doc().overlays[1].start, 7);
  EXPECT_TRUE(doc().overlays[1].isAutomatic) << "a privacy region keeps its mark";
  EXPECT_EQ(undoSteps(), ++steps);
}

TEST_F(TimelineActionsTest, AudioIsFoundByItsTrack) {
  openTimeline(everyLane());
  std::size_t steps = undoSteps();
  const AudioTrack second = doc().audioTracks[3];
  perform(A::MoveAudio{second.id, second.clips[0].id, 5});
  EXPECT_EQ(doc().audioTracks[3].clips[0].start, 5);
  EXPECT_EQ(undoSteps(), ++steps);
  perform(A::TrimAudio{second.id, TrimBlock{second.clips[0].id, 5, 3}});
  EXPECT_EQ(doc().audioTracks[3].clips[0].duration, 3);
  EXPECT_EQ(undoSteps(), ++steps);
  perform(A::MoveAudio{second.id, second.clips[0].id, 5});
  EXPECT_EQ(undoSteps(), steps) << "already there";
  const DemoProject before = doc();
  perform(A::MoveAudio{doc().audioTracks[2].id, second.clips[0].id, 1});
  EXPECT_EQ(doc(), before) << "not a clip of that track";
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(TimelineActionsTest, SelectionsAndSeeksAreNoEditsAndSeekPastTheIntro) {
  DemoProject project = everyLane();
  project.intro = introOf(2);
  openTimeline(project);
  const std::size_t steps = undoSteps();
  EXPECT_EQ(perform(A::SeekTimeline{3}).seek, 5);
  const PreviewRequest selected = perform(A::Select{EditorSelection::zoom(doc().zoomEvents[0].id), 2.5});
  EXPECT_EQ(selected.seek, 4.5);
  EXPECT_EQ(*model->document().selection, EditorSelection::zoom(doc().zoomEvents[0].id));
  const UUID blur = doc().overlays[1].id;
  EXPECT_EQ(perform(A::SelectRegion{blur, 6, 3}, 8 + 2).seek, std::nullopt) << "the playhead already lies in it";
  EXPECT_NEAR(perform(A::SelectRegion{blur, 6, 3}, 6).seek.value(), 6.1 + 2, 1e-12)
      << "a playhead at 6 is timeline time 4";
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(TimelineActionsTest, SplitAndPinAtThePlayheadsTimelineTime) {
  DemoProject project = everyLane();
  project.intro = introOf(2);
  openTimeline(project);
  perform(A::SplitClip{}, 9);
  ASSERT_EQ(doc().timeline.clips.size(), 2u);
  EXPECT_NEAR(doc().timeline.clips[0].duration, 7, 1e-9);
  perform(A::PinCamera{}, 5);
  EXPECT_TRUE(std::any_of(doc().cameraMoves.begin(), doc().cameraMoves.end(),
                          [](const CameraMove& m) { return std::abs(m.time - 3) < 1e-9; }));
}

}  // namespace vx::timeline_actions_tests
