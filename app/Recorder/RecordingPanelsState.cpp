#include "app/Recorder/RecordingPanelsState.h"

#include "app/Recorder/RectRules.h"

namespace vx::RecordingPanels {

std::optional<ScreenInfo> countdownScreen(const Selection& selection,
                                          const std::vector<ScreenInfo>& screens) {
  const auto byID = [&](std::uint32_t id) -> std::optional<ScreenInfo> {
    for (const ScreenInfo& s : screens) {
      if (s.id == id) return s;
    }
    return std::nullopt;
  };
  if (const auto* display = selection.asDisplay()) return byID(display->id);
  if (const auto* area = selection.asArea()) return byID(area->id);
  // Where the dialog's window lies is not known before it is chosen.
  if (selection.isChosenWindow()) return screens.empty() ? std::nullopt : std::optional(screens.front());
  const RectF& rect = selection.asWindow()->window.rect;
  const PointF centre{rect.midX(), rect.midY()};
  for (const ScreenInfo& s : screens) {
    if (RectRules::contains(s.cgFrame, centre)) return s;
  }
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

RectF outlineFrame(const RectF& rect, const ScreenInfo& screen) {
  const RectF r = rect.standardized();
  return {screen.frame.minX() + r.minX() - kOutlineMargin, screen.frame.maxY() - r.maxY() - kOutlineMargin,
          r.width + 2 * kOutlineMargin, r.height + 2 * kOutlineMargin};
}

bool showsOutline(const RectF& rect, const ScreenInfo& screen, bool recordsThroughPortal) {
  if (!recordsThroughPortal) return true;
  const RectF frame = outlineFrame(rect, screen);
  return frame.minX() >= screen.frame.minX() && frame.minY() >= screen.frame.minY() &&
         frame.maxX() <= screen.frame.maxX() && frame.maxY() <= screen.frame.maxY();
}

std::optional<int> countdownNumber(const CaptureState& state) {
  if (state.kind() != CaptureState::Kind::countdown) return std::nullopt;
  return state.secondsLeft();
}

}  // namespace vx::RecordingPanels
