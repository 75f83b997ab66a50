#pragma once
// The records of the timeline's gestures under way, shared by the lanes: each holds the live value
// a lane draws from until the gesture ends and the document changes once.

#include <optional>

#include "core/Project/ClipEdge.h"
#include "core/Util/UUID.h"

namespace vx {

// A video clip's edge being trimmed, and where it stands now (timeline seconds).
struct TrimDrag {
  UUID clipID;
  ClipEdge edge = ClipEdge::trailing;
  double boundary = 0;
  bool operator==(const TrimDrag&) const = default;
};

// A block being moved, with its start as placed so far.
struct MoveDrag {
  UUID id;
  double start = 0;
  bool operator==(const MoveDrag&) const = default;
};

// A block whose edge is being dragged, with its span as dragged so far.
struct TrimBlock {
  UUID id;
  double start = 0;
  double duration = 0;
  bool operator==(const TrimBlock&) const = default;
};

// A camera cut or a camera-move marker being dragged, with its clamped time.
struct CutDrag {
  UUID id;
  double time = 0;
  bool operator==(const CutDrag&) const = default;
};

struct TimelineDrags {
  std::optional<TrimDrag> trimming;
  std::optional<MoveDrag> moving;
  std::optional<TrimBlock> resizing;
  std::optional<UUID> hoveredBlock;
  std::optional<CutDrag> cutDrag;
  std::optional<CutDrag> moveDrag;
  std::optional<UUID> shotMenu;

  // Whether a gesture that changes the document is under way.
  bool anyGesture() const { return trimming || moving || resizing || cutDrag || moveDrag; }
  bool operator==(const TimelineDrags&) const = default;
};

}  // namespace vx
