#include "platform/display/x11/X11Desktop.h"

#include <X11/Xauth.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/display/x11/X11Displays.h"
#include "platform/display/x11/X11InputMonitor.h"
#include "platform/display/x11/X11RawInput.h"
#include "platform/display/x11/X11WindowReader.h"
#include "platform/display/x11/XcbAtoms.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

// Room for a client list of 65536 windows.
constexpr std::uint32_t windowListLength = 65536;

class X11Desktop final : public Desktop {
 public:
  explicit X11Desktop(XcbConnection connection)
      : connection_(std::move(connection)), atoms_(XcbAtoms::intern(connection_.get())) {}

  std::expected<std::vector<DisplayInfo>, DesktopError> displays() override {
    std::scoped_lock hold(lock_);
    return X11Displays::read(connection_);
  }

  std::expected<std::vector<WindowInfo>, DesktopError> windows() override {
    std::scoped_lock hold(lock_);
    // The stacking list runs bottom to top. Without it the plain client list, in mapping order, is
    // the best there is; newest first stands in for front to back. Without either no window manager
    // runs, and the root's own children, bottom to top as well, are the clients.
    std::optional<std::vector<xcb_window_t>> listed = rootWindowList(atoms_.clientListStacking);
    if (!listed || listed->empty()) {
      auto plain = rootWindowList(atoms_.clientList);
      if (plain || !listed) listed = std::move(plain);
    }
    std::vector<xcb_window_t> ids = listed ? std::move(*listed) : unmanagedTopLevels();
    if (connection_.hasFailed()) return std::unexpected(DesktopError::connectionLost());
    std::ranges::reverse(ids);
    auto result = X11WindowReader::read(connection_, atoms_, ids);
    if (connection_.hasFailed()) return std::unexpected(DesktopError::connectionLost());
    return result;
  }

  std::optional<WindowInfo> activeWindow() override {
    std::scoped_lock hold(lock_);
    const std::vector<xcb_window_t> active = rootWindows(atoms_.activeWindow);
    if (active.empty() || active.front() == XCB_WINDOW_NONE) return std::nullopt;
    auto windows = X11WindowReader::read(connection_, atoms_, std::span(active).first(1));
    if (windows.empty()) return std::nullopt;
    return std::move(windows.front());
  }

  std::optional<PointF> pointerLocation() override {
    std::scoped_lock hold(lock_);
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr));
    if (!pointer || !pointer->same_screen) return std::nullopt;
    return PointF{static_cast<double>(pointer->root_x), static_cast<double>(pointer->root_y)};
  }

  bool pointerIsOverOwnWindow() override {
    std::scoped_lock hold(lock_);
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr));
    if (!pointer || !pointer->same_screen || pointer->child == XCB_WINDOW_NONE) return false;
    return carriesMark(pointer->child, kFrameDepth);
  }

  bool canReadScreen() override {
    std::scoped_lock hold(lock_);
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.root(), 0, 0, 1, 1, ~0u), nullptr));
    return image != nullptr;
  }

  bool hasRawInput() override {
    std::scoped_lock hold(lock_);
    return X11RawInput::announce(connection_.get()).has_value();
  }

  std::expected<std::unique_ptr<InputMonitor>, DesktopError> monitorInput(InputHandlers handlers) override {
    return X11InputMonitor::start(connection_.displayName(), std::move(handlers));
  }

 private:
  // A window-list property of the root window; empty when it is missing.
  std::vector<xcb_window_t> rootWindows(xcb_atom_t property) {
    return rootWindowList(property).value_or(std::vector<xcb_window_t>());
  }

  // A window-list property of the root window; none when it is missing.
  std::optional<std::vector<xcb_window_t>> rootWindowList(xcb_atom_t property) {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection_.root(), property, XCB_ATOM_WINDOW, 0, windowListLength),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
  }

  // The root's mapped children, bottom to top, without those that pass a window manager by
  // (menus, tooltips, pickers' overlays): on a bare server these are the application windows.
  std::vector<xcb_window_t> unmanagedTopLevels() {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, connection_.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(c, children[i]));
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < count; ++i) {
      XcbReply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c, cookies[static_cast<std::size_t>(i)], nullptr));
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
        windows.push_back(children[i]);
    }
    return windows;
  }

  // A window manager's frame holds the client a level or two down (openbox: frame, plate, client).
  static constexpr int kFrameDepth = 3;

  // Whether `window`, or a window within it down to `depth` levels, carries the own-window mark.
  bool carriesMark(xcb_window_t window, int depth) {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_get_property_reply_t> mark(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atoms_.protectedMark, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (mark && mark->type != XCB_ATOM_NONE) return true;
    if (depth <= 0) return false;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (carriesMark(children[i], depth - 1)) return true;
    }
    return false;
  }

  std::mutex lock_;
  XcbConnection connection_;
  XcbAtoms atoms_;
};

}  // namespace

std::expected<std::unique_ptr<Desktop>, DesktopError> openX11Desktop(std::optional<std::string> displayName) {
  auto connection = XcbConnection::open(displayName);
  if (!connection) return std::unexpected(connection.error());
  return std::make_unique<X11Desktop>(std::move(*connection));
}

void prepareX11ConnectionsOnThreads() {
  // The name comes from XAUTHORITY or HOME, which a launch does not change; later calls reuse the buffer.
  (void)XauFileName();
}

}  // namespace vx
