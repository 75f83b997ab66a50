#pragma once
// A client of the tests' X server (VEXMARA_TEST_DISPLAY, started by scripts/test.d/xvfb.sh): it makes
// windows with the properties a window manager reads, sets the root-window properties a window
// manager would set (none runs there), and makes input through XTest. Tests that change what the
// whole server shows or feels (root properties, the pointer, input, mappings) hold XServerLock, since
// ctest runs test processes side by side on the one server.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/x11/X11Desktop.h"
#include "tests/support/ScratchFolder.h"

namespace vx::testing {

inline const char* testDisplay() { return std::getenv("VEXMARA_TEST_DISPLAY"); }

#define VX_REQUIRE_TEST_DISPLAY()    \
  if (!::vx::testing::testDisplay()) \
  GTEST_SKIP() << "VEXMARA_TEST_DISPLAY is not set: no test X server (scripts/test starts one)"

// Held for the whole of a test that changes server-wide state.
class XServerLock {
 public:
  XServerLock() {
    std::string name = testDisplay() ? testDisplay() : "none";
    for (char& ch : name) {
      if (ch == ':' || ch == '/') ch = '_';
    }
    const auto path = runTemporaryFolder() / ("vexmara-test-x" + name + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~XServerLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  XServerLock(const XServerLock&) = delete;
  XServerLock& operator=(const XServerLock&) = delete;

 private:
  int fd_ = -1;
};

struct TestWindow {
  std::optional<std::string> netTitle{};  // _NET_WM_NAME, UTF-8
  std::optional<std::string> wmName{};    // WM_NAME, ISO 8859-1 (STRING)
  std::optional<std::string> wmClass{};   // "instance\0class\0" is made from instance and class
  std::optional<std::string> wmInstance{};
  std::optional<std::uint32_t> pid{};
  std::vector<std::string> types{};   // "_NET_WM_WINDOW_TYPE_DIALOG"
  std::vector<std::string> states{};  // "_NET_WM_STATE_HIDDEN"
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 200, height = 200;
  bool mapped = true;
};

class TestXClient {
 public:
  // A client of the shared test server, or of `display` (a test's private server).
  explicit TestXClient(const char* display = testDisplay()) {
    connection_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection_)) {
      ADD_FAILURE() << "could not connect to the X server " << (display ? display : "(none)");
      return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~TestXClient() { xcb_disconnect(connection_); }
  TestXClient(const TestXClient&) = delete;
  TestXClient& operator=(const TestXClient&) = delete;

  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }

  xcb_atom_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
  }

  xcb_window_t createWindow(const TestWindow& spec) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, spec.x, spec.y, spec.width,
                      spec.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (spec.netTitle) setText(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), *spec.netTitle);
    if (spec.wmName) setText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *spec.wmName);
    if (spec.wmClass) {
      std::string value = spec.wmInstance.value_or("instance");
      value.push_back('\0');
      value += *spec.wmClass;
      value.push_back('\0');
      setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
    }
    if (spec.pid) setWords(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {*spec.pid});
    if (!spec.types.empty()) setWords(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, atoms(spec.types));
    if (!spec.states.empty()) setWords(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, atoms(spec.states));
    if (spec.mapped) xcb_map_window(connection_, window);
    sync();
    return window;
  }

  void destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    sync();
  }

  // A window-list property of the root (_NET_CLIENT_LIST_STACKING bottom to top, _NET_ACTIVE_WINDOW).
  void setRootWindows(const std::string& property, const std::vector<xcb_window_t>& windows) {
    setWords(root_, atom(property), XCB_ATOM_WINDOW, windows);
    sync();
  }
  void deleteRootProperty(const std::string& property) {
    xcb_delete_property(connection_, root_, atom(property));
    sync();
  }

  void movePointer(std::int16_t x, std::int16_t y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
  void button(std::uint8_t number, bool press) {
    fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number);
  }
  void key(xcb_keycode_t keycode, bool press) { fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode); }

  // The keycode whose first keysym is `keysym`; 0 when the keymap has none.
  xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
    xcb_keycode_t found = 0;
    if (mapping) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
      for (int k = 0; k < count && found == 0; ++k) {
        if (syms[k * mapping->keysyms_per_keycode] == keysym)
          found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
      }
    }
    std::free(mapping);
    return found;
  }

  // The viewable top-level window whose _NET_WM_NAME is `title`; 0 when there is none.
  xcb_window_t mappedWindow(const std::string& title) {
    const xcb_atom_t nameAtom = atom("_NET_WM_NAME");
    for (xcb_window_t child : stacking()) {
      if (!isViewable(child)) continue;
      xcb_get_property_reply_t* name = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, child, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
          nullptr);
      const bool named = name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                             static_cast<std::size_t>(xcb_get_property_value_length(name))) == title;
      std::free(name);
      if (named) return child;
    }
    return 0;
  }

  // The root's children from bottom to top.
  std::vector<xcb_window_t> stacking() {
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    std::vector<xcb_window_t> result;
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      result.assign(children, children + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return result;
  }

  bool isViewable(xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
  }

  // The atoms a window's 32-bit `property` lists (_NET_WM_STATE, _NET_WM_WINDOW_TYPE, ...).
  std::vector<xcb_atom_t> atomList(xcb_window_t window, const std::string& property) {
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    std::vector<xcb_atom_t> result;
    if (reply && reply->format == 32) {
      const auto* words = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      result.assign(words, words + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return result;
  }

  // A window's _NET_WM_NAME (UTF-8); empty without one.
  std::string name(xcb_window_t window) {
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string result;
    if (reply)
      result.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return result;
  }

  // A window's size on the server; (0, 0) when it cannot be read.
  std::pair<int, int> size(xcb_window_t window) {
    auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const std::pair<int, int> result =
        reply ? std::pair<int, int>(reply->width, reply->height) : std::pair(0, 0);
    std::free(reply);
    return result;
  }

  // The client windows a window manager lists (_NET_CLIENT_LIST), and the one it names active.
  std::vector<xcb_window_t> clientWindows() { return atomList(root_, "_NET_CLIENT_LIST"); }
  std::optional<xcb_window_t> activeWindow() {
    const auto active = atomList(root_, "_NET_ACTIVE_WINDOW");
    if (active.empty() || active.front() == XCB_NONE) return std::nullopt;
    return active.front();
  }

  // Asks the window manager to bring `window` to the front with the keyboard, as a pager or a task
  // list does (which it grants whatever had the focus before).
  void activate(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // from a pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  // Whether the server's keyboard focus is on `window` or inside it.
  bool hasInputFocus(xcb_window_t window) {
    auto* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_NONE};
    std::free(reply);
    while (focus != XCB_NONE && focus != root_ && focus != window) {
      auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, focus), nullptr);
      focus = tree ? tree->parent : xcb_window_t{XCB_NONE};
      std::free(tree);
    }
    return focus == window && window != XCB_NONE;
  }

  // A round trip: everything sent before has been handled by the server.
  void sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
  }
  void setWords(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                const std::vector<std::uint32_t>& words) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        static_cast<std::uint32_t>(words.size()), words.data());
  }
  std::vector<std::uint32_t> atoms(const std::vector<std::string>& names) {
    std::vector<std::uint32_t> result;
    for (const auto& n : names) result.push_back(atom(n));
    return result;
  }
  void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? root_ : xcb_window_t{XCB_NONE}, x, y, 0);
    sync();
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// A test with the X11 desktop of the test server open; skipped without one.
class TestDesktopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TEST_DISPLAY();
    auto opened = openX11Desktop(testDisplay());
    ASSERT_TRUE(opened) << opened.error().message();
    desktop = std::move(*opened);
  }

  std::unique_ptr<Desktop> desktop;
};

}  // namespace vx::testing
