#include "app/Recorder/WindowPickerState.h"

#include "app/Recorder/RectRules.h"

namespace vx::WindowPicking {

namespace {

std::optional<RectF> onThisScreen(const PickableWindow& window, const ScreenInfo& screen) {
  const RectF local = Coordinates::localFromList(window.rect, screen.cgFrame);
  if (!RectRules::intersects(local, {0, 0, screen.frame.width, screen.frame.height})) return std::nullopt;
  return local;
}

std::optional<PickableWindow> under(const ScreenInfo& screen, PointF local, const PickingActions& actions) {
  if (!actions.windowAt) return std::nullopt;
  return actions.windowAt(Coordinates::listFromLocal(local, screen.cgFrame));
}

}  // namespace

StartCardContent card(const PickableWindow& window) {
  StartCardContent c{"macwindow", window.owner, std::nullopt};
  if (window.title != window.owner) c.detail = window.title;
  return c;
}

WindowPickerView view(const PickingState& state, const ScreenInfo& screen) {
  WindowPickerView v;
  const Selection::Window* picked = state.selection ? state.selection->asWindow() : nullptr;
  const std::optional<PickableWindow> candidate =
      picked ? std::optional(picked->window) : state.hoveredWindow;
  if (candidate) v.hole = onThisScreen(*candidate, screen);
  if (picked && v.hole) {
    v.card = card(picked->window);
    v.cardCentre = PointF{v.hole->midX(), v.hole->midY()};
  } else if (!v.hole) {
    v.hint = std::string(PickerTexts::kWindowHint);
  }
  return v;
}

void pointerMoved(const ScreenInfo& screen, PointF local, const PickingActions& actions) {
  if (actions.setHoveredWindow) actions.setHoveredWindow(under(screen, local, actions));
}

void pointerLeft(const PickingActions& actions) {
  if (actions.setHoveredWindow) actions.setHoveredWindow(std::nullopt);
}

void clicked(const ScreenInfo& screen, PointF local, const PickingActions& actions) {
  const auto window = under(screen, local, actions);
  if (!actions.setSelection) return;
  actions.setSelection(window ? std::optional(Selection::window(*window)) : std::nullopt);
}

}  // namespace vx::WindowPicking
