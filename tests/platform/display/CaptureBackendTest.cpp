#include "platform/display/CaptureBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vx {
namespace {

TEST(CaptureBackend, TheSessionChoosesAndTheOverrideWins) {
  struct Case {
    std::map<std::string, std::string, std::less<>> environment;
    CaptureBackend expected;
  };
  const Case cases[] = {
      {{}, CaptureBackend::x11},
      {{{"XDG_SESSION_TYPE", "wayland"}}, CaptureBackend::portal},
      {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}}, CaptureBackend::x11},  // nested compositor
      {{{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-0"}}, CaptureBackend::portal},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, CaptureBackend::portal},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"VEXMARA_CAPTURE", "x11"}}, CaptureBackend::x11},
      {{{"XDG_SESSION_TYPE", "x11"}, {"VEXMARA_CAPTURE", "portal"}}, CaptureBackend::portal},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"VEXMARA_CAPTURE", "pipewire"}}, CaptureBackend::portal},  // unknown: ignored
  };
  for (const Case& c : cases) {
    const auto chosen = chooseCaptureBackend([&](std::string_view name) -> std::string_view {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? std::string_view() : std::string_view(found->second);
    });
    std::string described;
    for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
    EXPECT_EQ(chosen, c.expected) << described;
  }
}

}  // namespace
}  // namespace vx
