#include "app/Shell/QtPlatformChoice.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vx {
namespace {

// A session's Wayland platform, alone or first in a list, gives way to X11 (XWayland); what a test
// or a person names otherwise stays.
TEST(QtPlatformChoice, AWaylandSessionsPlatformGivesWayToXWayland) {
  const std::vector<std::pair<const char*, std::string>> cases{
      {nullptr, "xcb"},
      {"", "xcb"},
      {"wayland", "xcb"},
      {"wayland-egl", "xcb"},
      {"wayland;xcb", "xcb"},
      {"xcb;wayland", "xcb"},
      {"xcb", "xcb"},
      {"offscreen", "offscreen"},
      {"vnc:size=800x600", "vnc:size=800x600"},
  };
  for (const auto& [requested, platform] : cases)
    EXPECT_EQ(QtPlatformChoice::platform(requested), platform) << (requested ? requested : "unset");
}

// On X11 the file dialogs go through the desktop portal where one runs; a theme named stays.
TEST(QtPlatformChoice, TheFileDialogsGoThroughThePortalsTheme) {
  EXPECT_EQ(QtPlatformChoice::platformTheme(nullptr, "xcb", true), "xdgdesktopportal");
  EXPECT_EQ(QtPlatformChoice::platformTheme("", "xcb", true), "xdgdesktopportal");
  EXPECT_EQ(QtPlatformChoice::platformTheme("gtk3", "xcb", true), "gtk3");
  EXPECT_EQ(QtPlatformChoice::platformTheme(nullptr, "offscreen", true), "");
  // No bus, no portal to ask.
  EXPECT_EQ(QtPlatformChoice::platformTheme(nullptr, "xcb", false), "");
  EXPECT_EQ(QtPlatformChoice::platformTheme("gtk3", "xcb", false), "gtk3");
}

}  // namespace
}  // namespace vx
