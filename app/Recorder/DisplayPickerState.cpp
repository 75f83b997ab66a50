#include "app/Recorder/DisplayPickerState.h"

#include <fmt/format.h>

#include <cmath>

namespace vx::DisplayPicking {

std::string sizeText(const ScreenInfo& screen) {
  return fmt::format("{} × {}", static_cast<long long>(std::trunc(screen.frame.width)),
                     static_cast<long long>(std::trunc(screen.frame.height)));
}

DisplayPickerView view(const PickingState& state, const ScreenInfo& screen) {
  DisplayPickerView v;
  v.hovered = state.hoveredScreen == screen.id;
  if (v.hovered) {
    v.card = StartCardContent{"display", screen.name, sizeText(screen)};
  } else {
    v.hint = std::string(PickerTexts::kDisplayHint);
  }
  return v;
}

void pointerInside(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions) {
  if (state.hoveredScreen == screen.id) return;
  if (actions.setHoveredScreen) actions.setHoveredScreen(screen.id);
  if (actions.setSelection) actions.setSelection(Selection::display(screen.id));
}

}  // namespace vx::DisplayPicking
