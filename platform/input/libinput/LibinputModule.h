#pragma once
// What the input module (vexmara-input.so, with libinput and the udev, evdev and tablet libraries it
// brings) gives the program: the device reader behind LibinputInput::monitor, loaded when a Wayland
// session's recording first watches the input devices.

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/display/Desktop.h"
#include "platform/display/DesktopError.h"
#include "platform/display/InputEvents.h"

namespace vx {

struct LibinputModule {
  static constexpr std::string_view kName = "vexmara-input";
  static constexpr const char* kEntry = "vexmaraInputModule";

  std::expected<std::unique_ptr<InputMonitor>, DesktopError> (*monitor)(InputHandlers handlers,
                                                                        const std::filesystem::path& folder);
};

}  // namespace vx
