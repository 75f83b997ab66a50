#pragma once
// Which road capture takes: the X server's (an X11 session) or the desktop portal's (a Wayland
// session, where an X11 client sees XWayland's windows only). The session says which;
// VEXMARA_CAPTURE=x11|portal overrides it.

#include <functional>
#include <string_view>

namespace vx {

enum class CaptureBackend { x11, portal };

// `variable` answers an environment variable's value, empty when it is not set.
CaptureBackend chooseCaptureBackend(const std::function<std::string_view(std::string_view)>& variable);
// From the process's environment.
CaptureBackend chooseCaptureBackend();

}  // namespace vx
