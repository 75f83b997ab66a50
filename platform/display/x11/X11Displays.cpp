#include "platform/display/x11/X11Displays.h"

#include <xcb/randr.h>

#include <algorithm>

namespace vx::X11Displays {
namespace {

const char* const requiredRandR = "RandR 1.5";

std::expected<void, DesktopError> checkVersion(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (!extension || !extension->present)
    return std::unexpected(DesktopError::extensionMissing(requiredRandR));
  XcbReply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  if (!version) {
    if (xcb_connection_has_error(c)) return std::unexpected(DesktopError::connectionLost());
    return std::unexpected(DesktopError::extensionMissing(requiredRandR));
  }
  if (version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5)) {
    return std::unexpected(DesktopError::extensionMissing(requiredRandR));
  }
  return {};
}

// A monitor made with `xrandr --setmonitor NAME GEOMETRY none` shows no output, so no output id can
// name it; its name's atom does, for as long as the monitor keeps that name. X resource ids and atoms
// both fit in 29 bits, so the top bit keeps these ids apart from every output's.
std::uint32_t outputlessMonitorID(xcb_atom_t name) { return X11Displays::outputlessIDBit | name; }

// Exactly one display is the main one: the primary monitor, else the one at the desktop's origin,
// else the first.
void markMain(std::vector<DisplayInfo>& displays, std::vector<bool> primary) {
  if (displays.empty()) return;
  auto main = std::ranges::find(primary, true) - primary.begin();
  if (static_cast<std::size_t>(main) == displays.size()) {
    const auto atOrigin =
        std::ranges::find_if(displays, [](const DisplayInfo& d) { return d.frame.x == 0 && d.frame.y == 0; });
    main = atOrigin == displays.end() ? 0 : atOrigin - displays.begin();
  }
  displays[static_cast<std::size_t>(main)].isMain = true;
}

}  // namespace

std::expected<std::vector<DisplayInfo>, DesktopError> read(const XcbConnection& connection) {
  xcb_connection_t* c = connection.get();
  if (auto checked = checkVersion(c); !checked) return std::unexpected(checked.error());

  XcbReply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
  if (!monitors) return std::unexpected(DesktopError::connectionLost());

  std::vector<DisplayInfo> displays;
  std::vector<bool> primary;
  std::vector<xcb_get_atom_name_cookie_t> names;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t* monitor = it.data;
    DisplayInfo display;
    display.id = xcb_randr_monitor_info_outputs_length(monitor) > 0 ? xcb_randr_monitor_info_outputs(monitor)[0]
                                                                   : outputlessMonitorID(monitor->name);
    display.frame = RectF{static_cast<double>(monitor->x), static_cast<double>(monitor->y),
                          static_cast<double>(monitor->width), static_cast<double>(monitor->height)};
    displays.push_back(display);
    primary.push_back(monitor->primary != 0);
    names.push_back(xcb_get_atom_name(c, monitor->name));
  }
  for (std::size_t i = 0; i < displays.size(); ++i) {
    XcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, names[i], nullptr));
    if (name) {
      displays[i].name.assign(xcb_get_atom_name_name(name.get()),
                              static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
    }
  }
  if (connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  markMain(displays, std::move(primary));
  return displays;
}

}  // namespace vx::X11Displays
