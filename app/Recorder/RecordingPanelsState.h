#pragma once
// Where the countdown and the outline of a recording go, and what the countdown shows.

#include <optional>
#include <vector>

#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"
#include "capture/CaptureState.h"

namespace vx::RecordingPanels {

// The outline panel stands this far outside the recorded rectangle, so that its line, drawn
// inside the panel, lies just outside what is recorded.
inline constexpr double kOutlineMargin = 4;

// The countdown's screen: a display's or an area's own screen; for a window the first screen
// whose window-list frame holds the window's centre, else the first screen.
std::optional<ScreenInfo> countdownScreen(const Selection& selection, const std::vector<ScreenInfo>& screens);
// The outline panel's global frame around `rect` (screen-local points of `screen`).
RectF outlineFrame(const RectF& rect, const ScreenInfo& screen);
// Whether the outline is shown around `rect`: always on X11, which leaves it out of the recording;
// through the portal only when its whole frame lies on the screen, since a compositor keeps a
// window on its output and would push an outline reaching past the edge into the recorded area.
bool showsOutline(const RectF& rect, const ScreenInfo& screen, bool recordsThroughPortal);
// The number the countdown shows, none outside a countdown.
std::optional<int> countdownNumber(const CaptureState& state);

}  // namespace vx::RecordingPanels
