#pragma once
// The phases in which the canvas editing pieces report a drag.

namespace vx {

enum class DragPhase { began, changed, ended };

}  // namespace vx
