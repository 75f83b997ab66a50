#include "core/Project/EditorState.h"

namespace vx {

EditorState EditorState::decode(const JSONReader& r) { return {r.required<double>("playhead")}; }

void EditorState::encode(JSONWriter& w) const { w.set("playhead", playhead); }

}  // namespace vx
