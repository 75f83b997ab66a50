#pragma once
// One lane item that is moved along the timeline and resized at either end: the block's
// parameters as its lane builds it, and the reducers that turn a drag into the live span and, at
// the end, into the one commit. The widget draws the live span and never touches the document.

#include <memory>
#include <optional>
#include <vector>

#include "app/Timeline/TimelineDrags.h"
#include "core/Project/LanePacking.h"
#include "core/Util/UUID.h"

namespace vx {

struct MovableBlock {
  // Pointer travel before a move, or an edge drag, begins (points).
  static constexpr double kMoveThreshold = 2;
  static constexpr double kEdgeThreshold = 1;
  // Kept between items when a block is moved (seconds).
  static constexpr double kGap = 0.02;
  // A drag that changes less than this calls nothing.
  static constexpr double kLeastChange = 0.001;
  // Neighbours ending at the block's start, or starting at its end, count within this.
  static constexpr double kNeighbourSlack = 1e-6;
  static constexpr double kNarrowest = 6;
  static constexpr double kHandleWidth = 10;

  struct Bounds {
    double lower = 0;
    double upper = 0;
    bool operator==(const Bounds&) const = default;
  };

  UUID id;
  double start = 0;
  double duration = 0;
  double limit = 0;
  // Every item of the lane, the block's own included (skipped by id); shared by the lane's blocks.
  std::shared_ptr<const std::vector<LanePacking::Span>> lane;
  double minDuration = 0;
  std::optional<Bounds> trimBounds;
  // Whether the block's ends can be dragged (the lane takes a resize commit).
  bool canTrim = true;

  // Where the block is placed when dragged by `translation` seconds from where the drag began.
  MoveDrag moved(double translation) const;
  // How far each end may go: the neighbours that end before the block or start after it, the
  // limit and the trim bounds.
  Bounds edgeBounds() const;
  // The live span when the leading or the trailing end is dragged by `translation` seconds; the
  // shortest length is applied last and wins over a neighbour or a bound.
  TrimBlock leadingDragged(double translation) const;
  TrimBlock trailingDragged(double translation) const;

  // The start to commit when a move ends at `drag`; none when it barely moved.
  std::optional<double> moveCommit(const std::optional<MoveDrag>& drag) const;
  // The span to commit when an edge drag ends at `drag`; none when neither value barely changed.
  std::optional<TrimBlock> trimCommit(const std::optional<TrimBlock>& drag) const;

  // The span drawn now: the live one while this block is dragged.
  double liveStart(const TimelineDrags& drags) const;
  double liveDuration(const TimelineDrags& drags) const;
  bool showsHandles(bool isSelected, const TimelineDrags& drags) const;
};

// The block of an item, as a lane makes it.
MovableBlock movableBlock(const UUID& id, double start, double duration, double limit,
                          std::shared_ptr<const std::vector<LanePacking::Span>> lane, double minDuration,
                          std::optional<MovableBlock::Bounds> trimBounds, bool canTrim = true);

}  // namespace vx
