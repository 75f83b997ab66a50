#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/display/WindowFocus.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

// _NET_ACTIVE_WINDOW's source indication for a pager-like request, which window managers honour
// without the focus-stealing checks they apply to applications.
constexpr std::uint32_t kSourcePager = 2;

xcb_atom_t focusAtom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

struct WindowFocus::State {
  XcbConnection connection;
  xcb_atom_t activeWindow = XCB_ATOM_NONE;
  xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t demandsAttention = XCB_ATOM_NONE;
  // A window of this connection's own, never shown, whose property changes tell the server's time.
  xcb_window_t clock = XCB_NONE;

  xcb_connection_t* c() const { return connection.get(); }

  std::optional<xcb_window_t> windowProperty(xcb_window_t window, xcb_atom_t property) const {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c(), xcb_get_property(c(), 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  }

  bool windowManagerRuns() const {
    const auto check = windowProperty(connection.root(), supportingWmCheck);
    return check && windowProperty(*check, supportingWmCheck) == check;
  }

  // The server's time now: that of the notice of a change to a property of our own window. Current
  // time (0) where the connection fails.
  xcb_timestamp_t serverTime() {
    if (clock == XCB_NONE) {
      clock = xcb_generate_id(c());
      const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
      xcb_create_window(c(), 0, clock, connection.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    }
    // Appending nothing changes nothing but is a change all the same, told with its time.
    xcb_change_property(c(), XCB_PROP_MODE_APPEND, clock, activeWindow, XCB_ATOM_WINDOW, 32, 0, nullptr);
    xcb_flush(c());
    while (xcb_generic_event_t* event = xcb_wait_for_event(c())) {
      const bool told = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                        reinterpret_cast<xcb_property_notify_event_t*>(event)->window == clock;
      const xcb_timestamp_t time = told ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
      std::free(event);
      if (told) return time;
    }
    return XCB_CURRENT_TIME;
  }

  // A client message to the window manager about `window`, as EWMH has them sent.
  void tellWindowManager(std::uint32_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    xcb_send_event(c(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c());
  }

  std::expected<void, DesktopError> check(xcb_void_cookie_t cookie) const {
    XcbReply<xcb_generic_error_t> error(xcb_request_check(c(), cookie));
    if (connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
    if (error && (error->error_code == XCB_WINDOW || error->error_code == XCB_MATCH))
      return std::unexpected(DesktopError::windowGone());
    if (error) return std::unexpected(DesktopError::connectionLost());
    return {};
  }
};

std::expected<WindowFocus, DesktopError> WindowFocus::open(const std::optional<std::string>& displayName) {
  auto connection = XcbConnection::open(displayName);
  if (!connection) return std::unexpected(connection.error());
  auto state = std::make_unique<State>(State{.connection = std::move(*connection)});
  state->activeWindow = focusAtom(state->c(), "_NET_ACTIVE_WINDOW");
  state->supportingWmCheck = focusAtom(state->c(), "_NET_SUPPORTING_WM_CHECK");
  state->wmState = focusAtom(state->c(), "_NET_WM_STATE");
  state->demandsAttention = focusAtom(state->c(), "_NET_WM_STATE_DEMANDS_ATTENTION");
  if (state->connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return WindowFocus(std::move(state));
}

WindowFocus::WindowFocus(std::unique_ptr<State> state) : state_(std::move(state)) {}
WindowFocus::WindowFocus(WindowFocus&&) noexcept = default;
WindowFocus& WindowFocus::operator=(WindowFocus&&) noexcept = default;
WindowFocus::~WindowFocus() = default;

std::optional<std::uint32_t> WindowFocus::activeWindow() const {
  const auto window = state_->windowProperty(state_->connection.root(), state_->activeWindow);
  if (!window || *window == XCB_NONE) return std::nullopt;
  return *window;
}

std::expected<bool, DesktopError> WindowFocus::askToActivate(std::uint32_t window) {
  State& s = *state_;
  if (!s.windowManagerRuns()) return false;
  s.tellWindowManager(window, s.activeWindow, {kSourcePager, s.serverTime(), 0, 0, 0});
  if (s.connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return true;
}

std::expected<bool, DesktopError> WindowFocus::withdrawAttention(std::uint32_t window) {
  State& s = *state_;
  if (!s.windowManagerRuns()) return false;
  constexpr std::uint32_t kRemove = 0;
  s.tellWindowManager(window, s.wmState, {kRemove, s.demandsAttention, 0, kSourcePager, 0});
  if (s.connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return true;
}

std::expected<void, DesktopError> WindowFocus::activate(std::uint32_t window) {
  State& s = *state_;
  const auto asked = askToActivate(window);
  if (!asked) return std::unexpected(asked.error());
  if (*asked) return {};
  const std::uint32_t top[] = {XCB_STACK_MODE_ABOVE};
  if (auto raised = s.check(xcb_configure_window_checked(s.c(), window, XCB_CONFIG_WINDOW_STACK_MODE, top)); !raised)
    return raised;
  return s.check(xcb_set_input_focus_checked(s.c(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME));
}

std::expected<void, DesktopError> WindowFocus::releaseFocus() {
  State& s = *state_;
  if (s.windowManagerRuns()) return {};
  return s.check(xcb_set_input_focus_checked(s.c(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                             XCB_CURRENT_TIME));
}

}  // namespace vx
