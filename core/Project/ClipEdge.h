#pragma once
// The edge of a clip that a trim drag moves.

namespace vx {

enum class ClipEdge {
  leading,   // the clip's start
  trailing,  // the clip's end
};

}  // namespace vx
