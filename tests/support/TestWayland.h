#pragma once
// The tests' Wayland desktop (scripts/test.d/wayland.sh): headless sway with XWayland, PipeWire and
// the desktop portal with its wlroots backend on a bus of their own. Tests that record its output or
// use its chooser hold WaylandLock, since ctest runs test processes side by side on the one desktop;
// so does each picture producer of the tests' own on its PipeWire daemon (PipeWireProducer.h).
// TestWaylandWindow draws on its XWayland a window that fills the output (sway tiles it so).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace vx::testing {

inline const char* testWaylandBus() { return std::getenv("VEXMARA_TEST_WAYLAND_BUS"); }
inline const char* testWaylandXDisplay() { return std::getenv("VEXMARA_TEST_WAYLAND_X_DISPLAY"); }
inline const char* testWaylandChooser() { return std::getenv("VEXMARA_TEST_WAYLAND_CHOOSER"); }

#define VX_REQUIRE_TEST_WAYLAND()                                                                 \
  if (!::vx::testing::testWaylandBus() || !::vx::testing::testWaylandXDisplay() ||                \
      !::vx::testing::testWaylandChooser())                                                       \
  GTEST_SKIP() << "VEXMARA_TEST_WAYLAND_BUS is not set: no test Wayland desktop with its portal " \
                  "(scripts/test starts one)"

// The test desktop's one output.
inline constexpr int testWaylandWidth = 1280;
inline constexpr int testWaylandHeight = 720;

class WaylandLock {
 public:
  WaylandLock() {
    const auto path = runTemporaryFolder() / "vexmara-test-wayland.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~WaylandLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  WaylandLock(const WaylandLock&) = delete;
  WaylandLock& operator=(const WaylandLock&) = delete;

 private:
  int fd_ = -1;
};

// The portal's chooser: how often it was asked, and whether it declines.
struct TestChooser {
  static std::filesystem::path folder() { return testWaylandChooser(); }
  static int timesAsked() {
    std::ifstream in(folder() / "asked");
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }
  static void setRefusing(bool refusing) {
    if (refusing) {
      std::ofstream(folder() / "refuse") << "refuse\n";
    } else {
      std::filesystem::remove(folder() / "refuse");
    }
  }
};

// A window of the test's own on XWayland: a background colour with a bar of another that moves.
class TestWaylandWindow {
 public:
  // On `display` (absent: the test desktop's XWayland), `width` × `height` at the top left. One
  // `placedByItself` (override-redirect) lies exactly there, above every managed window.
  TestWaylandWindow(std::uint32_t background, std::uint32_t bar, const char* display = nullptr,
                    int width = testWaylandWidth, int height = testWaylandHeight, bool placedByItself = false)
      : background_(background), bar_(bar), width_(width), height_(height) {
    connection_ = xcb_connect(display ? display : testWaylandXDisplay(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {background_, placedByItself ? 1u : 0u, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, width_, height_, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
  }
  ~TestWaylandWindow() {
    if (window_) xcb_destroy_window(connection_, window_);
    if (connection_) xcb_disconnect(connection_);
  }
  TestWaylandWindow(const TestWaylandWindow&) = delete;
  TestWaylandWindow& operator=(const TestWaylandWindow&) = delete;

  bool isOpen() const { return connection_ && !xcb_connection_has_error(connection_) && window_ != 0; }

  void resize(int width, int height) {
    width_ = width, height_ = height;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection_);
  }

  // Background everywhere and the bar, 80 pixels wide and the window's height, at `barX`.
  void draw(int barX) {
    fill(background_, 0, 0, width_, height_);
    fill(bar_, barX, 0, 80, height_);
    xcb_free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  // A rectangle in `colour`, on the server when this returns.
  void paint(std::uint32_t colour, int x, int y, int width, int height) {
    fill(colour, x, y, width, height);
    xcb_free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  static void xcb_free(void* reply) { std::free(reply); }
  void fill(std::uint32_t colour, int x, int y, int width, int height) {
    const std::uint32_t foreground[] = {colour};
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, foreground);
    const xcb_rectangle_t rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                               static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &rect);
  }

  std::uint32_t background_;
  std::uint32_t bar_;
  int width_;
  int height_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
};

// A session bus with nothing on it, for the missing portal; stopped with the object.
class EmptyTestBus {
 public:
  EmptyTestBus() {
    const auto config = std::filesystem::path(testWaylandChooser()).parent_path() / "bus.conf";
    const std::string command = "dbus-daemon --config-file='" + config.string() +
                                "' --fork --nopidfile --print-address=1 --print-pid=1";
    if (FILE* out = ::popen(command.c_str(), "r")) {
      char line[512];
      if (std::fgets(line, sizeof line, out)) address_ = std::string(line, std::strcspn(line, "\n"));
      if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
      ::pclose(out);
    }
  }
  ~EmptyTestBus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  int pid_ = 0;
};

}  // namespace vx::testing
