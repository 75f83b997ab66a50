#pragma once
// One element of another application's window, as the backend lists it.

#include <string>

#include "mcp/UI/UIRect.h"

namespace vx {

struct UIElement {
  std::string id;     // assigned by the backend; the agent passes it back to name the element
  std::string role;   // accessibility role without the platform prefix: Button, Row, TextField
  std::string title;  // the visible title
  UIRect frame;
  bool enabled = true;  // accepts input
  bool operator==(const UIElement&) const = default;
};

}  // namespace vx
