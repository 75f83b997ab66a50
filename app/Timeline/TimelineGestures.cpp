#include "app/Timeline/TimelineGestures.h"

namespace vx::TimelineGestures {

namespace A = TimelineActionKinds;

namespace {

std::optional<TimelineAction> moved(const Ending& e, double start) {
  switch (e.kind) {
    case ItemKind::zoom:
      return A::MoveZoom{e.item, start};
    case ItemKind::overlay:
      return A::MoveOverlay{e.item, start, true};
    case ItemKind::region:
      return A::MoveOverlay{e.item, start, false};
    case ItemKind::caption:
      return A::MoveCaption{e.item, start};
    case ItemKind::audioClip:
      if (e.track) return A::MoveAudio{*e.track, e.item, start};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<TimelineAction> resized(const Ending& e, const TrimBlock& span) {
  switch (e.kind) {
    case ItemKind::zoom:
      return A::ResizeZoom{span};
    case ItemKind::overlay:
      return A::ResizeOverlay{span, true};
    case ItemKind::region:
      return A::ResizeOverlay{span, false};
    case ItemKind::caption:
      return A::ResizeCaption{span};
    case ItemKind::audioClip:
      if (e.track) return A::TrimAudio{*e.track, span};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TimelineAction> commit(const Ending& ending, const TimelineDrags& drags) {
  switch (ending.gesture) {
    case Gesture::click:
    case Gesture::background:
      return std::nullopt;
    case Gesture::move:
      return ending.movedTo ? moved(ending, *ending.movedTo) : std::nullopt;
    case Gesture::leadingEdge:
    case Gesture::trailingEdge:
      return ending.resizedTo ? resized(ending, *ending.resizedTo) : std::nullopt;
    case Gesture::trim:
      if (drags.trimming) return A::TrimClip{*drags.trimming};
      return std::nullopt;
    case Gesture::cut:
      if (drags.cutDrag) return A::MoveCut{*drags.cutDrag};
      return std::nullopt;
    case Gesture::marker:
      if (drags.moveDrag) return A::RetimeMove{*drags.moveDrag};
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vx::TimelineGestures
