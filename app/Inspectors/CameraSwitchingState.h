#pragma once
// What the camera inspector's two timed blocks show: the layout cues of "Switch layout" and the
// camera moves, each row led by its time; and where their time buttons seek. Times on the rows are
// timeline seconds; the playhead and the seeks are presentation time (the intro card first).

#include <optional>
#include <string>
#include <vector>

#include "app/Model/LabeledOption.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/UUID.h"

namespace vx {

struct DemoProject;

namespace CameraSwitchingState {

// "1:01", "1:00:05": the rows' and add buttons' time labels.
std::string timeLabel(double seconds);

struct CueRow {
  UUID id;
  std::string time;
  SceneLayout scene = SceneLayout::screenOnly;
  bool automatic = false;
  std::string help;   // the automatic mark's help: the reason, else "Placed by the AI director"
  double seekTo = 0;  // presentation time at which the change has completed
  bool operator==(const CueRow&) const = default;
};

struct Switching {
  bool showsPanel = false;  // else the opener button
  std::string addLabel;     // "Change layout at 0:04", the playhead's timeline time
  std::vector<CueRow> rows;
  bool operator==(const Switching&) const = default;
};

Switching switching(const std::optional<DemoProject>& project, double playhead, bool opened);
std::string transitionNote();  // "Each change animates over 0.6 s."

struct MoveRow {
  UUID id;
  std::string time;
  CameraPlacement placement = CameraPlacement::bottomRight;
  bool dragged = false;    // a free position: labels with " ·" and the hand mark
  bool automatic = false;  // the stars mark
  double seekTo = 0;
  bool operator==(const MoveRow&) const = default;
};

struct Moves {
  bool showsPanel = false;
  std::string addLabel;  // "Move camera at 1:15"
  std::vector<MoveRow> rows;
  bool operator==(const Moves&) const = default;
};

Moves moves(const std::optional<DemoProject>& project, double playhead, bool opened);
std::string movesHelp();

std::vector<LabeledOption<SceneLayout>> sceneOptions();
// The eight placements, corners first; `dragged` adds " ·" to every label.
std::vector<LabeledOption<CameraPlacement>> placementOptions(bool dragged = false);

inline constexpr const char* kDraggedMoveHelp =
    "Dragged to a custom spot. Pick a placement to snap it back to a corner.";

}  // namespace CameraSwitchingState

}  // namespace vx
