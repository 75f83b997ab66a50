#pragma once
// The picking a selection overlay shows and what it may change of it. The recorder controller owns
// the picking; every overlay reads it through `PickingState` and writes through `PickingActions`,
// so that all overlays, the bar and the keys agree. The controller:
// - builds one SelectionOverlay per screen with its actions when picking starts;
// - calls SelectionOverlay::setState(state) on every overlay after each change of its picking
//   (the overlays repaint only what the change touches);
// - hears the writes through the actions, applies them to its state (writes that change nothing
//   are dropped there) and hands the new state back to every overlay before the action returns
//   (the area picker decides at the end of a gesture from the state it was handed).

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include "app/Recorder/PickableWindow.h"
#include "core/Util/AspectLock.h"
#include "core/Util/RectF.h"

namespace vx {

enum class PickMode { display, window, area };

// What will be recorded.
struct Selection {
  struct Display {
    std::uint32_t id = 0;
    bool operator==(const Display&) const = default;
  };
  struct Window {
    PickableWindow window;
    bool operator==(const Window&) const = default;
  };
  // A rectangle in the screen-local points of the display `id`.
  struct Area {
    std::uint32_t id = 0;
    RectF rect{};
    bool operator==(const Area&) const = default;
  };

  // The window the desktop's sharing dialog lets the person choose as the recording starts.
  struct ChosenWindow {
    bool operator==(const ChosenWindow&) const = default;
  };

  std::variant<Display, Window, Area, ChosenWindow> value;

  static Selection display(std::uint32_t id) { return {Display{id}}; }
  static Selection window(PickableWindow window) { return {Window{std::move(window)}}; }
  static Selection area(std::uint32_t id, RectF rect) { return {Area{id, rect}}; }
  static Selection chosenWindow() { return {ChosenWindow{}}; }

  const Display* asDisplay() const { return std::get_if<Display>(&value); }
  const Window* asWindow() const { return std::get_if<Window>(&value); }
  const Area* asArea() const { return std::get_if<Area>(&value); }
  bool isChosenWindow() const { return std::holds_alternative<ChosenWindow>(value); }

  bool operator==(const Selection&) const = default;
};

struct PickingState {
  std::optional<PickMode> pickMode{};
  std::optional<Selection> selection{};
  AspectLock aspectLock = AspectLock::free;
  std::optional<std::uint32_t> hoveredScreen{};
  std::optional<PickableWindow> hoveredWindow{};
  // The recorder bar's frame in window-list points, which a picker's own controls keep clear of.
  std::optional<RectF> barFrame{};

  bool operator==(const PickingState&) const = default;
};

struct PickingActions {
  std::function<void(std::optional<Selection>)> setSelection;
  std::function<void(std::optional<std::uint32_t>)> setHoveredScreen;
  std::function<void(std::optional<PickableWindow>)> setHoveredWindow;
  // Stores the lock; the controller reshapes a drawn area to it.
  std::function<void(AspectLock)> setAspectLock;
  // The frontmost offered window under a window-list point.
  std::function<std::optional<PickableWindow>(PointF)> windowAt;
  // The start card's button.
  std::function<void()> startSelected;
};

}  // namespace vx
