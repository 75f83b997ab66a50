#pragma once
// The windows of a test's X server as the screen shows them: their titles, whether they are
// viewable, their stacking (the window manager's list where one runs), their places in root pixels,
// and what the screen shows in a rectangle, read from the root as the server composed it.

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/x11/XcbConnection.h"
#include "support/TestXServer.h"

namespace vx::testing {

inline std::string titleOf(TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
      x.get(),
      xcb_get_property(x.get(), 0, window, x.atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr));
  if (!name) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
}

inline bool viewable(TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The titles of the viewable windows from bottom to top: the window manager's stacking list where
// one runs (the root's children are its frames then), else the root's children.
inline std::vector<std::pair<std::string, xcb_window_t>> stacking(TestXClient& x, bool managed) {
  std::vector<xcb_window_t> windows;
  if (managed) {
    XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
        x.get(),
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (list && list->format == 32) {
      const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
      windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    }
  } else {
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
  }
  std::vector<std::pair<std::string, xcb_window_t>> result;
  for (const xcb_window_t window : windows) {
    if (viewable(x, window)) result.emplace_back(titleOf(x, window), window);
  }
  return result;
}

inline std::optional<xcb_window_t> find(const std::vector<std::pair<std::string, xcb_window_t>>& windows,
                                        const std::string& title) {
  for (const auto& [name, window] : windows) {
    if (name == title) return window;
  }
  return std::nullopt;
}

// The window's inside in root pixels (a window manager's frame around it left out).
inline std::optional<QRect> frameOf(TestXClient& x, xcb_window_t window) {
  XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
  XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
  if (!g || !at) return std::nullopt;
  return QRect(at->dst_x, at->dst_y, g->width, g->height);
}

// What `drawable` holds in `rect` (its own coordinates) as 32-bit pixels: for the root, what the
// screen shows there.
inline QImage grabOf(TestXClient& x, xcb_drawable_t drawable, QRect rect) {
  XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
      x.get(),
      xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(rect.x()),
                    static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                    static_cast<std::uint16_t>(rect.height()), ~0u),
      nullptr));
  if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4) return {};
  const QImage view(xcb_get_image_data(image.get()), rect.width(), rect.height(), rect.width() * 4,
                    QImage::Format_RGB32);
  return view.copy();
}

// What the screen shows in `rect`.
inline QImage grab(TestXClient& x, QRect rect) { return grabOf(x, x.root(), rect); }

}  // namespace vx::testing
