#pragma once
// Which calls of one agent session keep the order they were sent in. A change (a recording, an
// edit, an export, a click) is applied after every change the same session sent before it, even
// when the client sends them without waiting for the answers; a read goes at once, seeing each
// change whole or not at all, since every change is applied in one step.

#include <string_view>

namespace vx::SessionOrder {

enum class Lane {
  // Reads and the status: answered beside the changes.
  none,
  // The recorder's and the projects' changes, one at a time in the order sent.
  project,
  // Clicks and keys in other applications, one at a time in the order sent.
  ui,
};

Lane laneOf(std::string_view tool);

}  // namespace vx::SessionOrder
