#pragma once
// What the editor remembers of a project between sessions ("editor.json" in its package).

#include "core/Util/JSONCoding.h"

namespace vx {

struct EditorState {
  double playhead = 0;  // seconds of timeline time

  // {"playhead":12.5}; the key is required.
  static EditorState decode(const JSONReader& r);
  void encode(JSONWriter& w) const;

  bool operator==(const EditorState&) const = default;
};

}  // namespace vx
