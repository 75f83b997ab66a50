#include "platform/display/CaptureBackend.h"

#include <cstdlib>
#include <string>

namespace vx {

CaptureBackend chooseCaptureBackend(const std::function<std::string_view(std::string_view)>& variable) {
  const std::string_view chosen = variable("VEXMARA_CAPTURE");
  if (chosen == "x11") return CaptureBackend::x11;
  if (chosen == "portal") return CaptureBackend::portal;
  const std::string_view session = variable("XDG_SESSION_TYPE");
  if (session == "wayland") return CaptureBackend::portal;
  if (session == "x11") return CaptureBackend::x11;
  // A session manager that names no type: a Wayland display says it all the same.
  return variable("WAYLAND_DISPLAY").empty() ? CaptureBackend::x11 : CaptureBackend::portal;
}

CaptureBackend chooseCaptureBackend() {
  return chooseCaptureBackend([](std::string_view name) -> std::string_view {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string_view(value) : std::string_view();
  });
}

}  // namespace vx
