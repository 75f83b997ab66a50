#pragma once
// One mouse press of a recording.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Metadata/MouseButton.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct ClickEvent {
  UUID id;
  double t = 0;
  UnitPoint2 position;
  MouseButton button = MouseButton::left;
  bool isDoubleClick = false;
  bool isDrag = false;
  // When the button was released after a drag; absent unless isDrag.
  std::optional<double> dragEnd;
  // Identifier of the frontmost application at the press.
  std::optional<std::string> application;
  // The focused window in unit coordinates of the captured frame.
  std::optional<NormalizedRect> windowFrame;
  // False when the desktop told the press but not where it was (a Wayland portal that draws the
  // pointer into the pictures): the click still has its time, button and sound, and `position` is
  // the frame's centre, which nothing should take for where it happened.
  bool isPlaced = true;
  // True for a press the desktop never told, taken from the pictures: the pointer came to rest
  // here and the screen then changed beside it. It marks where the work happened, for zooms; it
  // has no sound, ring or count of its own.
  bool isInferred = false;

  ClickEvent() = default;
  // A click made while recording: the position is kept inside the frame. Reading a file keeps
  // whatever position it holds.
  ClickEvent(UUID id, double t, UnitPoint2 position, MouseButton button, bool isDoubleClick = false,
             bool isDrag = false, std::optional<double> dragEnd = std::nullopt,
             std::optional<std::string> application = std::nullopt,
             std::optional<NormalizedRect> windowFrame = std::nullopt);

  static ClickEvent decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ClickEvent&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ClickEvent> {
  std::size_t operator()(const vx::ClickEvent& click) const noexcept;
};
