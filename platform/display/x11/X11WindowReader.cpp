#include "platform/display/x11/X11WindowReader.h"

#include <algorithm>
#include <cstring>

namespace vx::X11WindowReader {
namespace {

// 64 KiB in the 32-bit units of GetProperty: longer titles are cut there.
constexpr std::uint32_t propertyLength = 16384;

struct Requests {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t netName, name, wmClass, pid, type, state, mark, opacity;
};

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, propertyLength);
}

struct Property {
  XcbReply<xcb_get_property_reply_t> reply;

  bool exists() const { return reply && reply->type != XCB_ATOM_NONE; }
  std::string_view bytes() const {
    if (!exists() || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
  }
  std::span<const std::uint32_t> words() const {
    if (!exists() || reply->format != 32) return {};
    return {static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4};
  }
};

Property collect(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  return {XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr))};
}

std::string withoutTrailingNuls(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return std::string(text);
}

// WM_NAME of type STRING is ISO 8859-1.
std::string latin1ToUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

std::optional<std::string> title(const Property& netName, const Property& name, const XcbAtoms& atoms) {
  if (netName.exists() && netName.reply->type == atoms.utf8String)
    return withoutTrailingNuls(netName.bytes());
  if (!name.exists()) return std::nullopt;
  const std::string text = withoutTrailingNuls(name.bytes());
  return name.reply->type == XCB_ATOM_STRING ? latin1ToUTF8(text) : text;
}

WindowType windowType(const Property& type, const XcbAtoms& atoms) {
  for (const std::uint32_t atom : type.words()) {
    if (atom == atoms.typeNormal) return WindowType::normal;
    if (atom == atoms.typeDialog) return WindowType::dialog;
    if (atom == atoms.typeUtility) return WindowType::utility;
    if (atom == atoms.typeDock) return WindowType::dock;
    if (atom == atoms.typeDesktop) return WindowType::desktop;
  }
  return type.words().empty() ? WindowType::normal : WindowType::other;
}

}  // namespace

std::vector<WindowInfo> read(const XcbConnection& connection, const XcbAtoms& atoms,
                             std::span<const xcb_window_t> windows) {
  xcb_connection_t* c = connection.get();
  std::vector<Requests> requests;
  requests.reserve(windows.size());
  for (const xcb_window_t w : windows) {
    requests.push_back({
        .attributes = xcb_get_window_attributes(c, w),
        .geometry = xcb_get_geometry(c, w),
        .origin = xcb_translate_coordinates(c, w, connection.root(), 0, 0),
        .netName = ask(c, w, atoms.wmName),
        .name = ask(c, w, XCB_ATOM_WM_NAME),
        .wmClass = ask(c, w, XCB_ATOM_WM_CLASS),
        .pid = ask(c, w, atoms.wmPid),
        .type = ask(c, w, atoms.wmWindowType),
        .state = ask(c, w, atoms.wmState),
        .mark = ask(c, w, atoms.protectedMark),
        .opacity = ask(c, w, atoms.windowOpacity),
    });
  }

  std::vector<WindowInfo> result;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Requests& r = requests[i];
    // Every reply is collected, also of a window that has gone, so none is left queued.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, r.attributes, nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, r.origin, nullptr));
    const Property netName = collect(c, r.netName), name = collect(c, r.name),
                   wmClass = collect(c, r.wmClass), pid = collect(c, r.pid), type = collect(c, r.type),
                   state = collect(c, r.state), mark = collect(c, r.mark), opacity = collect(c, r.opacity);
    if (!attributes || !geometry || !origin) continue;

    WindowInfo info;
    info.id = windows[i];
    info.title = title(netName, name, atoms);
    info.frame = RectF{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                       static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
    info.applicationID = applicationID(wmClass.bytes());
    info.applicationName = info.applicationID;
    if (!pid.words().empty()) info.processID = static_cast<std::int32_t>(pid.words()[0]);
    info.type = windowType(type, atoms);
    const bool hidden = std::ranges::find(state.words(), atoms.wmStateHidden) != state.words().end();
    info.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;
    info.isProtected = mark.exists();
    // A CARDINAL where 0xFFFFFFFF is opaque.
    if (!opacity.words().empty()) info.opacity = opacity.words()[0] / 4294967295.0;
    result.push_back(std::move(info));
  }
  return result;
}

std::optional<std::string> applicationID(std::string_view wmClass) {
  if (wmClass.empty()) return std::nullopt;
  const auto split = wmClass.find('\0');
  std::string_view cls = split == std::string_view::npos ? wmClass : wmClass.substr(split + 1);
  cls = cls.substr(0, cls.find('\0'));
  if (cls.empty()) return std::nullopt;
  return std::string(cls);
}

}  // namespace vx::X11WindowReader
