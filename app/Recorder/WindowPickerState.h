#pragma once
// What the window picker shows on one screen and what the pointer and clicks change. Rectangles
// are in the overlay's screen-local points.

#include <optional>
#include <string>

#include "app/Recorder/PickerTexts.h"
#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"

namespace vx {

struct WindowPickerView {
  // The highlighted window cut out of the dimming and outlined; none when it misses this screen.
  std::optional<RectF> hole{};
  // The picked window's card, centred on the window (possibly partly off this screen).
  std::optional<StartCardContent> card{};
  std::optional<PointF> cardCentre{};
  std::optional<std::string> hint{};
  bool operator==(const WindowPickerView&) const = default;
};

namespace WindowPicking {

WindowPickerView view(const PickingState& state, const ScreenInfo& screen);
// The card of a picked window: the owner, and the title below unless it is the owner's name.
StartCardContent card(const PickableWindow& window);

// The pointer moved to `local` on this screen, or left it.
void pointerMoved(const ScreenInfo& screen, PointF local, const PickingActions& actions);
void pointerLeft(const PickingActions& actions);
// A click at `local`: the window under it is picked, or the pick is cleared.
void clicked(const ScreenInfo& screen, PointF local, const PickingActions& actions);

}  // namespace WindowPicking

}  // namespace vx
