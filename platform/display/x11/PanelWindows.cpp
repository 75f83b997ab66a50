#include "platform/display/PanelWindows.h"

#include <xcb/shape.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/display/WindowProtectionMark.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// Every request first, then every reply: one round trip for all of them, which a panel's first
// showing waits for.
void internAtoms(xcb_connection_t* c, std::initializer_list<std::pair<const char*, xcb_atom_t*>> wanted) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(wanted.size());
  for (const auto& [name, atom] : wanted)
    cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
  std::size_t i = 0;
  for (const auto& [name, atom] : wanted) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i++], nullptr));
    *atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
}

}  // namespace

struct PanelWindows::State {
  XcbConnection connection;
  bool hasShape = false;
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t above = XCB_ATOM_NONE;
  xcb_atom_t sticky = XCB_ATOM_NONE;
  xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
  xcb_atom_t skipPager = XCB_ATOM_NONE;
  xcb_atom_t wmDesktop = XCB_ATOM_NONE;
  xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
  xcb_atom_t restackWindow = XCB_ATOM_NONE;
  xcb_atom_t clientLeader = XCB_ATOM_NONE;
  xcb_atom_t compositorSelection = XCB_ATOM_NONE;
  xcb_atom_t protectedMark = XCB_ATOM_NONE;
  // What the last makeFloating found of the window manager, handed on by prepareShowing.
  bool managedAtLastFloating = false;

  xcb_connection_t* c() const { return connection.get(); }

  // The error of a checked request, as ours: a missing window, or the connection gone.
  std::expected<void, DesktopError> check(xcb_void_cookie_t cookie) const {
    XcbReply<xcb_generic_error_t> error(xcb_request_check(c(), cookie));
    if (connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
    if (error && error->error_code == XCB_WINDOW) return std::unexpected(DesktopError::windowGone());
    if (error) return std::unexpected(DesktopError::connectionLost());
    return {};
  }

  // No rectangles: nothing of the window takes the pointer. No mask: the default shape, all of it.
  xcb_void_cookie_t askInputShape(xcb_window_t window, bool ignoresMouse) const {
    return ignoresMouse
               ? xcb_shape_rectangles_checked(c(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                              XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr)
               : xcb_shape_mask_checked(c(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
  }
  xcb_void_cookie_t askCentredContent(xcb_window_t window) const {
    const std::uint32_t gravity = XCB_GRAVITY_CENTER;
    return xcb_change_window_attributes_checked(c(), window, XCB_CW_BIT_GRAVITY, &gravity);
  }

  xcb_void_cookie_t askMark(xcb_window_t window) const {
    const std::uint32_t one = 1;
    return xcb_change_property_checked(c(), XCB_PROP_MODE_REPLACE, window, protectedMark, XCB_ATOM_CARDINAL, 32,
                                       1, &one);
  }
  bool ownerRuns(xcb_get_selection_owner_cookie_t asked) const {
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c(), asked, nullptr));
    return owner && owner->owner != XCB_NONE;
  }

  xcb_get_property_cookie_t askWindowProperty(xcb_window_t window, xcb_atom_t property) const {
    return xcb_get_property(c(), 0, window, property, XCB_ATOM_WINDOW, 0, 1);
  }
  std::optional<xcb_window_t> windowProperty(xcb_get_property_cookie_t asked) const {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c(), asked, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  }
  std::optional<xcb_window_t> windowProperty(xcb_window_t window, xcb_atom_t property) const {
    return windowProperty(askWindowProperty(window, property));
  }

  // A window manager that follows the desktop conventions announces itself on the root with a
  // window that names itself again.
  bool windowManagerRuns() const {
    const auto check = windowProperty(connection.root(), supportingWmCheck);
    return check && windowProperty(*check, supportingWmCheck) == check;
  }

  void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  }
};

std::expected<PanelWindows, DesktopError> PanelWindows::open(const std::optional<std::string>& displayName) {
  auto connection = XcbConnection::open(displayName);
  if (!connection) return std::unexpected(connection.error());
  auto state = std::make_unique<State>(State{.connection = std::move(*connection)});
  xcb_connection_t* c = state->c();
  // Asked beside the atoms, in the same round trip.
  xcb_prefetch_extension_data(c, &xcb_shape_id);
  const std::string compositor = "_NET_WM_CM_S" + std::to_string(state->connection.screenNumber());
  internAtoms(c, {
                     {"_NET_WM_STATE", &state->wmState},
                     {"_NET_WM_STATE_ABOVE", &state->above},
                     {"_NET_WM_STATE_STICKY", &state->sticky},
                     {"_NET_WM_STATE_SKIP_TASKBAR", &state->skipTaskbar},
                     {"_NET_WM_STATE_SKIP_PAGER", &state->skipPager},
                     {"_NET_WM_DESKTOP", &state->wmDesktop},
                     {"_NET_SUPPORTING_WM_CHECK", &state->supportingWmCheck},
                     {"_NET_RESTACK_WINDOW", &state->restackWindow},
                     {"WM_CLIENT_LEADER", &state->clientLeader},
                     {compositor.c_str(), &state->compositorSelection},
                     {WindowProtectionMark::kProperty.data(), &state->protectedMark},
                 });
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  state->hasShape = shape && shape->present;
  if (state->connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return PanelWindows(std::move(state));
}

PanelWindows::PanelWindows(std::unique_ptr<State> state) : state_(std::move(state)) {}
PanelWindows::PanelWindows(PanelWindows&&) noexcept = default;
PanelWindows& PanelWindows::operator=(PanelWindows&&) noexcept = default;
PanelWindows::~PanelWindows() = default;

std::expected<void, DesktopError> PanelWindows::makeFloating(std::uint32_t window) {
  State& s = *state_;
  xcb_connection_t* c = s.c();
  // Keep whatever states the window has already and add ours once.
  std::vector<xcb_atom_t> states;
  s.managedAtLastFloating = false;
  // The window manager's announcement on the root comes back with the window's states, and the
  // announcement's own window with the checks of the writes: two round trips in all, as a panel's
  // first showing waits for them.
  const xcb_get_property_cookie_t announced = s.askWindowProperty(s.connection.root(), s.supportingWmCheck);
  {
    XcbReply<xcb_generic_error_t> error;
    xcb_generic_error_t* raw = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, s.wmState, XCB_ATOM_ATOM, 0, 64), &raw));
    error.reset(raw);
    if (error && error->error_code == XCB_WINDOW) {
      xcb_discard_reply(c, announced.sequence);
      return std::unexpected(DesktopError::windowGone());
    }
    if (!reply) {
      xcb_discard_reply(c, announced.sequence);
      return std::unexpected(DesktopError::connectionLost());
    }
    if (reply->format == 32) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
      states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
  }
  for (xcb_atom_t wanted : {s.above, s.sticky, s.skipTaskbar, s.skipPager}) {
    if (std::find(states.begin(), states.end(), wanted) == states.end()) states.push_back(wanted);
  }
  const xcb_void_cookie_t statesWritten =
      xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, s.wmState, XCB_ATOM_ATOM, 32,
                                  static_cast<std::uint32_t>(states.size()), states.data());
  const xcb_void_cookie_t desktopWritten = xcb_change_property_checked(
      c, XCB_PROP_MODE_REPLACE, window, s.wmDesktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
  const std::optional<xcb_window_t> announcer = s.windowProperty(announced);
  std::optional<xcb_get_property_cookie_t> confirmed;
  if (announcer) confirmed = s.askWindowProperty(*announcer, s.supportingWmCheck);
  const auto forgetConfirmation = [&] {
    if (confirmed) xcb_discard_reply(c, confirmed->sequence);
  };
  if (auto written = s.check(statesWritten); !written) {
    forgetConfirmation();
    return written;
  }
  if (auto desktop = s.check(desktopWritten); !desktop) {
    forgetConfirmation();
    return desktop;
  }
  // A window manager keeps the state of a shown window to itself and changes it only when asked.
  if (confirmed && s.windowProperty(*confirmed) == announcer) {
    s.managedAtLastFloating = true;
    s.sendToRoot(window, s.wmState, {kNetWmStateAdd, s.above, s.sticky, kSourceApplication, 0});
    s.sendToRoot(window, s.wmState, {kNetWmStateAdd, s.skipTaskbar, s.skipPager, kSourceApplication, 0});
    s.sendToRoot(window, s.wmDesktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
  }
  xcb_flush(c);
  if (s.connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return {};
}

std::expected<void, DesktopError> PanelWindows::setIgnoresMouse(std::uint32_t window, bool ignores) {
  State& s = *state_;
  if (!s.hasShape) return std::unexpected(DesktopError::extensionMissing("SHAPE"));
  return s.check(s.askInputShape(window, ignores));
}

std::expected<void, DesktopError> PanelWindows::prepareFloating(std::uint32_t window, bool ignoresMouse,
                                                                bool keepsContentCentred) {
  State& s = *state_;
  // Sent ahead of the states: the replies those wait for answer for these too.
  std::optional<xcb_void_cookie_t> shaped, centred;
  if (s.hasShape) shaped = s.askInputShape(window, ignoresMouse);
  if (keepsContentCentred) centred = s.askCentredContent(window);
  const auto floating = makeFloating(window);
  const std::expected<void, DesktopError> shape =
      shaped ? s.check(*shaped) : std::unexpected(DesktopError::extensionMissing("SHAPE"));
  const std::expected<void, DesktopError> gravity =
      centred ? s.check(*centred) : std::expected<void, DesktopError>{};
  if (!floating) return floating;
  return shape ? gravity : shape;
}

PanelShowingAnswer PanelWindows::prepareShowing(std::uint32_t window, const PanelShowing& showing) {
  State& s = *state_;
  // Sent ahead of the floating's requests: the replies those wait for answer for these too.
  std::optional<xcb_void_cookie_t> marked;
  if (showing.markProtected && s.protectedMark != XCB_ATOM_NONE) marked = s.askMark(window);
  const xcb_get_selection_owner_cookie_t owner = xcb_get_selection_owner(s.c(), s.compositorSelection);
  PanelShowingAnswer answer{
      .floating = prepareFloating(window, showing.ignoresMouse, showing.keepsContentCentred)};
  answer.marked = marked && s.check(*marked).has_value();
  answer.compositorRuns = s.ownerRuns(owner);
  answer.windowManagerRuns = s.managedAtLastFloating;
  return answer;
}

std::expected<void, DesktopError> PanelWindows::markProtected(std::uint32_t window) {
  State& s = *state_;
  if (s.protectedMark == XCB_ATOM_NONE) return std::unexpected(DesktopError::connectionLost());
  return s.check(s.askMark(window));
}

std::expected<void, DesktopError> PanelWindows::keepContentCentred(std::uint32_t window) {
  State& s = *state_;
  return s.check(s.askCentredContent(window));
}

bool PanelWindows::compositorRuns() const {
  return state_->ownerRuns(xcb_get_selection_owner(state_->c(), state_->compositorSelection));
}

std::expected<void, DesktopError> PanelWindows::restack(const std::vector<PanelStacking>& panels,
                                                        std::optional<bool> windowManagerRuns) {
  State& s = *state_;
  std::vector<PanelStacking> order = panels;
  std::stable_sort(order.begin(), order.end(),
                   [](const PanelStacking& a, const PanelStacking& b) { return a.level < b.level; });
  const bool managed = windowManagerRuns ? *windowManagerRuns : s.windowManagerRuns();
  xcb_window_t below = XCB_NONE;
  for (const PanelStacking& panel : order) {
    if (managed) {
      // Managed windows sit in frames of the window manager, which are the real siblings: it
      // restacks them for us.
      s.sendToRoot(panel.window, s.restackWindow, {2, below, XCB_STACK_MODE_ABOVE, 0, 0});
    } else {
      const std::uint32_t above[] = {below, XCB_STACK_MODE_ABOVE};
      const std::uint32_t top[] = {XCB_STACK_MODE_ABOVE};
      const xcb_void_cookie_t cookie =
          below == XCB_NONE
              ? xcb_configure_window_checked(s.c(), panel.window, XCB_CONFIG_WINDOW_STACK_MODE, top)
              : xcb_configure_window_checked(s.c(), panel.window,
                                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, above);
      if (auto done = s.check(cookie); !done) return done;
    }
    below = panel.window;
  }
  xcb_flush(s.c());
  if (s.connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return {};
}

std::expected<void, DesktopError> PanelWindows::setTransientFor(std::uint32_t window,
                                                                std::optional<std::uint32_t> parent) {
  State& s = *state_;
  const std::optional<xcb_window_t> owner =
      parent ? std::optional(*parent) : s.windowProperty(window, s.clientLeader);
  const xcb_void_cookie_t cookie =
      owner ? xcb_change_property_checked(s.c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                                          XCB_ATOM_WINDOW, 32, 1, &*owner)
            : xcb_delete_property_checked(s.c(), window, XCB_ATOM_WM_TRANSIENT_FOR);
  if (auto done = s.check(cookie); !done) return done;
  xcb_flush(s.c());
  if (s.connection.hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return {};
}

}  // namespace vx
