#pragma once
// The desktop portal's ScreenCast interface (org.freedesktop.portal.ScreenCast) over D-Bus: what it
// offers, and a session that yields one PipeWire stream of a monitor or a window the person chose in
// the portal's own dialog. The choice is kept (persist mode 2) and its restore token handed back, so
// that the next session with that token skips the dialog.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/portal/PortalError.h"

namespace vx {

// The portal's cursor modes, as bits of AvailableCursorModes.
enum class CursorMode : std::uint32_t { hidden = 1, embedded = 2, metadata = 4 };

// The portal's source types, as bits of AvailableSourceTypes.
namespace ScreenCastSourceType {
inline constexpr std::uint32_t monitor = 1;
inline constexpr std::uint32_t window = 2;
}  // namespace ScreenCastSourceType

// What the desktop's portals say of themselves; 0 where an interface is missing.
struct PortalVersions {
  std::uint32_t screenCast = 0;
  std::uint32_t sourceTypes = 0;
  std::uint32_t cursorModes = 0;
  std::uint32_t globalShortcuts = 0;

  bool offers(CursorMode mode) const { return (cursorModes & static_cast<std::uint32_t>(mode)) != 0; }
  // The pointer comes beside the pictures where the portal can, else drawn into them.
  CursorMode preferredCursorMode() const {
    return offers(CursorMode::metadata) ? CursorMode::metadata : CursorMode::embedded;
  }
  bool operator==(const PortalVersions&) const = default;
};

struct ScreenCastRequest {
  // Windows rather than monitors, where the portal offers them; monitors where it does not.
  bool allowsWindows = false;
  // From the last session; the portal skips its dialog when it still holds.
  std::optional<std::string> restoreToken{};
  // The pointer drawn into the pictures even where the portal offers it beside them: the fallback
  // for a desktop whose cursor metadata never came.
  bool embedsCursor = false;
  // How long the person may take in the dialog.
  std::chrono::milliseconds timeout = std::chrono::minutes(5);
};

// The one stream of a started session, in the compositor's logical pixels.
struct ScreenCastStreamInfo {
  std::uint32_t nodeId = 0;
  std::uint32_t sourceType = ScreenCastSourceType::monitor;
  // Where the monitor lies on the desktop; 0, 0 when the portal does not say.
  int x = 0;
  int y = 0;
  // 0 when the portal does not say.
  int width = 0;
  int height = 0;

  bool operator==(const ScreenCastStreamInfo&) const = default;
};

// A started session; closed when destroyed. Holds its own bus connection, since the portal ends a
// session whose connection goes.
class ScreenCastSession {
 public:
  virtual ~ScreenCastSession() = default;
  virtual const ScreenCastStreamInfo& stream() const = 0;
  virtual CursorMode cursorMode() const = 0;
  // The token to pass next time; absent when the portal keeps nothing.
  virtual const std::optional<std::string>& restoreToken() const = 0;
  // A connection to the PipeWire remote that carries the stream, owned by the caller.
  virtual std::expected<int, PortalError> openPipeWireRemote() = 0;
  // Whether the portal said the session has ended (its Closed signal): the desktop stopped sharing
  // from its own controls. Any thread.
  virtual bool hasClosed() = 0;
};

namespace ScreenCastPortal {

// `busAddress` absent: the session bus of the environment.
std::expected<PortalVersions, PortalError> probe(const std::optional<std::string>& busAddress = std::nullopt);

// Asks for a session: CreateSession, SelectSources, Start (the portal's dialog, unless the restore
// token holds).
std::expected<std::unique_ptr<ScreenCastSession>, PortalError> start(
    const ScreenCastRequest& request, const std::optional<std::string>& busAddress = std::nullopt);

}  // namespace ScreenCastPortal

}  // namespace vx
