// The timeline's gesture-to-action table: which action each gesture on each kind of item commits
// when the button comes up, with the drag's live values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Timeline/TimelineGestures.h"

namespace vx::timeline_gestures_tests {

using G = TimelineGestures::Gesture;
namespace A = TimelineActionKinds;

// The action's kind and the values it carries, as one line of text.
std::string describe(const std::optional<TimelineAction>& action, const UUID& item, const UUID& track) {
  if (!action) return "none";
  const auto id = [&](const UUID& u) {
    return u == item ? std::string("item") : u == track ? "track" : "other";
  };
  const auto span = [&](const TrimBlock& b) {
    return id(b.id) + " " + std::to_string(b.start) + "+" + std::to_string(b.duration);
  };
  if (auto* a = std::get_if<A::MoveZoom>(action.operator->()))
    return "MoveZoom " + id(a->id) + " " + std::to_string(a->start);
  if (auto* a = std::get_if<A::ResizeZoom>(action.operator->())) return "ResizeZoom " + span(a->span);
  if (auto* a = std::get_if<A::MoveOverlay>(action.operator->()))
    return std::string("MoveOverlay ") + id(a->id) + " " + std::to_string(a->start) +
           (a->makesHandMade ? " hand-made" : " kept");
  if (auto* a = std::get_if<A::ResizeOverlay>(action.operator->()))
    return "ResizeOverlay " + span(a->span) + (a->makesHandMade ? " hand-made" : " kept");
  if (auto* a = std::get_if<A::MoveCaption>(action.operator->()))
    return "MoveCaption " + id(a->id) + " " + std::to_string(a->start);
  if (auto* a = std::get_if<A::ResizeCaption>(action.operator->())) return "ResizeCaption " + span(a->span);
  if (auto* a = std::get_if<A::MoveAudio>(action.operator->()))
    return "MoveAudio " + id(a->track) + " " + id(a->clip) + " " + std::to_string(a->start);
  if (auto* a = std::get_if<A::TrimAudio>(action.operator->()))
    return "TrimAudio " + id(a->track) + " " + span(a->span);
  if (auto* a = std::get_if<A::TrimClip>(action.operator->())) return "TrimClip " + id(a->drag.clipID);
  if (auto* a = std::get_if<A::MoveCut>(action.operator->())) return "MoveCut " + id(a->drag.id);
  if (auto* a = std::get_if<A::RetimeMove>(action.operator->())) return "RetimeMove " + id(a->drag.id);
  return "another action";
}

TEST(TimelineGestures, EachGestureOnEachItemCommitsItsAction) {
  const UUID item = UUID::random(), track = UUID::random();
  const TrimBlock span{item, 2, 3};
  TimelineDrags drags;
  drags.trimming = TrimDrag{item, ClipEdge::trailing, 4};
  drags.cutDrag = CutDrag{item, 5};
  drags.moveDrag = CutDrag{item, 6};
  struct Case {
    G gesture;
    ItemKind kind;
    bool onTrack;
    const char* expected;
  };
  const Case cases[] = {
      {G::move, ItemKind::zoom, false, "MoveZoom item 7.000000"},
      {G::move, ItemKind::overlay, false, "MoveOverlay item 7.000000 hand-made"},
      {G::move, ItemKind::region, false, "MoveOverlay item 7.000000 kept"},
      {G::move, ItemKind::caption, false, "MoveCaption item 7.000000"},
      {G::move, ItemKind::audioClip, true, "MoveAudio track item 7.000000"},
      {G::move, ItemKind::audioClip, false, "none"},
      {G::move, ItemKind::clip, false, "none"},
      {G::leadingEdge, ItemKind::zoom, false, "ResizeZoom item 2.000000+3.000000"},
      {G::trailingEdge, ItemKind::overlay, false, "ResizeOverlay item 2.000000+3.000000 hand-made"},
      {G::trailingEdge, ItemKind::region, false, "ResizeOverlay item 2.000000+3.000000 kept"},
      {G::leadingEdge, ItemKind::caption, false, "ResizeCaption item 2.000000+3.000000"},
      {G::trailingEdge, ItemKind::audioClip, true, "TrimAudio track item 2.000000+3.000000"},
      {G::trailingEdge, ItemKind::audioClip, false, "none"},
      {G::leadingEdge, ItemKind::fixedAudio, true, "none"},
      {G::trim, ItemKind::trimHandle, false, "TrimClip item"},
      {G::cut, ItemKind::cutHandle, false, "MoveCut item"},
      {G::marker, ItemKind::marker, false, "RetimeMove item"},
      {G::click, ItemKind::zoom, false, "none"},
      {G::background, ItemKind::clip, false, "none"},
  };
  for (const Case& c : cases) {
    TimelineGestures::Ending ending{c.gesture, c.kind, item, c.onTrack ? std::optional(track) : std::nullopt,
                                    7.0,       span};
    EXPECT_EQ(describe(TimelineGestures::commit(ending, drags), item, track), c.expected)
        << static_cast<int>(c.gesture) << " " << static_cast<int>(c.kind);
  }
}

TEST(TimelineGestures, ADragThatBarelyMovedOrHasNoLiveValueCommitsNothing) {
  const UUID item = UUID::random();
  for (G gesture : {G::move, G::leadingEdge, G::trailingEdge, G::trim, G::cut, G::marker}) {
    const TimelineGestures::Ending ending{gesture,      ItemKind::zoom, item,
                                          std::nullopt, std::nullopt,   std::nullopt};
    EXPECT_FALSE(TimelineGestures::commit(ending, TimelineDrags{})) << static_cast<int>(gesture);
  }
}

}  // namespace vx::timeline_gestures_tests
