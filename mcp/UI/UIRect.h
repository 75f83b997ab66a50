#pragma once
// A rectangle on the screen in points, top-left origin.

#include "mcp/JSONValue.h"
#include "mcp/UI/UIPoint.h"

namespace vx {

struct UIRect {
  double x = 0;  // left edge
  double y = 0;  // top edge
  double width = 0;
  double height = 0;

  UIPoint center() const { return {x + width * 0.5, y + height * 0.5}; }
  double area() const { return width * height; }
  // {"x", "y", "width", "height"}, each rounded to a whole number, halves away from zero. The only
  // JSON form of the UI records; the tools build the others.
  JSONValue json() const;

  bool operator==(const UIRect&) const = default;
};

}  // namespace vx
