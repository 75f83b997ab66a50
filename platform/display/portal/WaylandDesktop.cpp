#include "platform/display/portal/WaylandDesktop.h"

namespace vx {
namespace {

class WaylandDesktop final : public Desktop {
 public:
  explicit WaylandDesktop(WaylandDesktopParts parts) : parts_(std::move(parts)) {}

  std::expected<std::vector<DisplayInfo>, DesktopError> displays() override { return parts_.xwayland->displays(); }
  std::expected<std::vector<WindowInfo>, DesktopError> windows() override { return parts_.xwayland->windows(); }
  std::optional<WindowInfo> activeWindow() override { return parts_.xwayland->activeWindow(); }
  // XWayland's pointer stops at the edge of its own windows, so only the stream's metadata counts.
  std::optional<PointF> pointerLocation() override { return parts_.pointer->location(); }
  bool drawsPointerIntoPictures() override { return parts_.pointer->isDrawnIntoPictures(); }
  bool knowsApplicationInFront() override { return false; }
  bool pointerTrackFellBack() override { return parts_.pointer->isMetadataMissing(); }
  bool canReadScreen() override { return parts_.hasPortal; }
  bool hasRawInput() override { return static_cast<bool>(parts_.monitorInput); }
  std::expected<std::unique_ptr<InputMonitor>, DesktopError> monitorInput(InputHandlers handlers) override {
    if (!parts_.monitorInput) return std::unexpected(DesktopError::extensionMissing("input devices"));
    return parts_.monitorInput(std::move(handlers));
  }

 private:
  WaylandDesktopParts parts_;
};

}  // namespace

std::unique_ptr<Desktop> makeWaylandDesktop(WaylandDesktopParts parts) {
  return std::make_unique<WaylandDesktop>(std::move(parts));
}

}  // namespace vx
