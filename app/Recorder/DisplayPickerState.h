#pragma once
// What the display picker shows on one screen and what the pointer changes.

#include <optional>
#include <string>

#include "app/Recorder/PickerTexts.h"
#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"

namespace vx {

struct DisplayPickerView {
  // Accent fill, border and card; otherwise dimmed with the hint.
  bool hovered = false;
  std::optional<StartCardContent> card{};
  std::optional<std::string> hint{};
  bool operator==(const DisplayPickerView&) const = default;
};

namespace DisplayPicking {

DisplayPickerView view(const PickingState& state, const ScreenInfo& screen);
// The card's detail: the screen's size in whole points, "1512 × 982".
std::string sizeText(const ScreenInfo& screen);
// The pointer is over this screen: writes the hovered screen and then the display selection, only
// when the hovered screen changes.
void pointerInside(const PickingState& state, const ScreenInfo& screen, const PickingActions& actions);

}  // namespace DisplayPicking

}  // namespace vx
