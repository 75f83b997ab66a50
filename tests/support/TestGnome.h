#pragma once
// The tests' GNOME desktop (scripts/test.d/gnome.sh): headless gnome-shell with one 1920×1080
// virtual monitor, PipeWire and the desktop portal with its GNOME backend. GnomeRemoteInput drives
// it as a person would, through mutter's own RemoteDesktop interface: the pointer, its button and
// keys, and the portal's "Screen Share" dialog, which it watches through a screen cast of mutter's
// own. Tests that use the desktop hold GnomeLock, since ctest runs test processes side by side.

#include <fcntl.h>
// Qt's `signals` keyword would rename a field of GDBus's headers in the application's tests.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/dispatch/ManualClock.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "tests/support/ScratchFolder.h"

namespace vx::testing {

inline const char* testGnomeBus() { return std::getenv("VEXMARA_TEST_GNOME_BUS"); }
inline const char* testGnomeRuntime() { return std::getenv("VEXMARA_TEST_GNOME_RUNTIME"); }
inline const char* testGnomeXDisplay() { return std::getenv("VEXMARA_TEST_GNOME_X_DISPLAY"); }
inline const char* testGnomeXAuthority() { return std::getenv("VEXMARA_TEST_GNOME_XAUTHORITY"); }

#define VX_REQUIRE_TEST_GNOME()                                                               \
  if (!::vx::testing::testGnomeBus() || !::vx::testing::testGnomeRuntime())                   \
  GTEST_SKIP() << "VEXMARA_TEST_GNOME_BUS is not set: no test GNOME desktop with its portal " \
                  "(scripts/test starts one where gnome-shell is installed)"

inline constexpr int testGnomeWidth = 1920;
inline constexpr int testGnomeHeight = 1080;

class GnomeLock {
 public:
  GnomeLock() {
    const auto path = runTemporaryFolder() / "vexmara-test-gnome.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~GnomeLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  GnomeLock(const GnomeLock&) = delete;
  GnomeLock& operator=(const GnomeLock&) = delete;

 private:
  int fd_ = -1;
};

class GnomeRemoteInput {
 public:
  GnomeRemoteInput() {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        testGnomeBus(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_main_context_pop_thread_default(context_);
    if (!connection_) {
      failure_ = error ? error->message : "no bus";
      if (error) g_error_free(error);
      return;
    }
    start();
  }
  ~GnomeRemoteInput() {
    screen_.reset();
    if (connection_ && !session_.empty())
      call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "Stop", nullptr);
    if (connection_) g_object_unref(connection_);
    g_main_context_unref(context_);
  }
  GnomeRemoteInput(const GnomeRemoteInput&) = delete;
  GnomeRemoteInput& operator=(const GnomeRemoteInput&) = delete;

  // Empty once the session runs and its screen is seen.
  const std::string& failure() const { return failure_; }

  void moveTo(double x, double y) {
    call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerMotionAbsolute",
         g_variant_new("(sdd)", stream_.c_str(), x, y));
  }
  void click() {
    constexpr int leftButton = 272;  // BTN_LEFT
    call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerButton",
         g_variant_new("(ib)", leftButton, TRUE));
    call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerButton",
         g_variant_new("(ib)", leftButton, FALSE));
  }
  void clickAt(double x, double y) {
    moveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    click();
  }
  void pressKey(std::uint32_t keysym) {
    call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
         g_variant_new("(ub)", keysym, TRUE));
    call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
         g_variant_new("(ub)", keysym, FALSE));
  }
  // Ctrl+Shift with `key` (an evdev key code: KEY_2 is 3), held down together and let go in turn,
  // at a person's pace.
  void pressWithCtrlShift(std::uint32_t key) {
    constexpr std::uint32_t leftCtrl = 29, leftShift = 42;  // KEY_LEFTCTRL, KEY_LEFTSHIFT
    for (const std::uint32_t code : {leftCtrl, leftShift, key}) {
      pressKeycode(code, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    for (const std::uint32_t code : {key, leftShift, leftCtrl}) {
      pressKeycode(code, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  }

  // The monitor as mutter shows it now, without the pointer.
  std::optional<StreamPicture> screen() const { return screen_ ? screen_->latestPicture() : std::nullopt; }

  // Whether the portal's "Screen Share" dialog is up (its light body in the middle of the monitor,
  // where it opens over the overview and over the desktop alike).
  bool dialogIsShown() const {
    const auto picture = screen();
    if (!picture || picture->image->width != testGnomeWidth) return false;
    for (const auto& [x, y] : {std::pair{959, 625}, std::pair{760, 640}, std::pair{1160, 640}}) {
      std::uint32_t pixel = 0;
      std::memcpy(
          &pixel,
          picture->image->bytes.data() + static_cast<std::ptrdiff_t>(y) * picture->image->bytesPerRow + x * 4,
          4);
      for (int shift : {0, 8, 16})
        if (((pixel >> shift) & 0xff) < 0xf0) return false;
    }
    return true;
  }

  // Presses GNOME's screen-sharing indicator in the top bar as a person would: its amber button
  // (#cd9309) stops every screen cast and remote session, this input's own too, so nothing more
  // can be driven through this object afterwards. False where the button is not shown.
  bool pressSharingIndicator() {
    const auto picture = screen();
    if (!picture || picture->image->width != testGnomeWidth) return false;
    constexpr int kTopBar = 32;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < kTopBar; ++y) {
      const std::uint8_t* row =
          picture->image->bytes.data() + static_cast<std::ptrdiff_t>(y) * picture->image->bytesPerRow;
      for (int x = testGnomeWidth / 2; x < testGnomeWidth; ++x) {
        const std::uint8_t* p = row + x * 4;  // B, G, R
        if (std::abs(p[2] - 205) > 24 || std::abs(p[1] - 147) > 24 || p[0] > 60) continue;
        sumX += x, sumY += y, ++count;
      }
    }
    if (count < 40) return false;
    clickAt(static_cast<double>(sumX) / count, static_cast<double>(sumY) / count);
    return true;
  }

  // Answers the dialog as a person would: waits for it (up to `timeout`), picks its first row (the
  // one monitor, or the newest window) and presses Share. The first click on the row only brings
  // the dialog out of the overview, where GNOME starts. False when no dialog came.
  bool answerDialog(std::chrono::seconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!dialogIsShown()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    constexpr double rowX = 959, rowY = 582, shareX = 1172, shareY = 429;
    for (int attempt = 0; attempt < 3 && dialogIsShown(); ++attempt) {
      clickAt(rowX, rowY);
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      clickAt(rowX, rowY);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      clickAt(shareX, shareY);
      for (auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(5);
           dialogIsShown() && std::chrono::steady_clock::now() < gone;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    moveTo(1800, 1000);
    return !dialogIsShown();
  }

 private:
  void start() {
    // The overview (GNOME's start, or a test's Super key) would show the portal's dialog as a
    // thumbnail elsewhere.
    if (auto closed =
            call("/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                 g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(FALSE)),
                 "org.gnome.Shell")) {
      g_variant_unref(closed);
    }
    auto created = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession",
                        nullptr, "org.gnome.Mutter.RemoteDesktop");
    if (!created) return;
    session_ = objectPathIn(created);
    auto id = call(session_, "org.freedesktop.DBus.Properties", "Get",
                   g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"));
    if (!id) return;
    GVariant* inner = nullptr;
    g_variant_get(id, "(v)", &inner);
    const std::string sessionID = g_variant_get_string(inner, nullptr);
    g_variant_unref(inner);
    g_variant_unref(id);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id",
                          g_variant_new_string(sessionID.c_str()));
    auto cast = call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", "CreateSession",
                     g_variant_new("(a{sv})", &options), "org.gnome.Mutter.ScreenCast");
    if (!cast) return;
    const std::string castSession = objectPathIn(cast);
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "cursor-mode", g_variant_new_uint32(0));  // hidden
    auto recorded = call(castSession, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                         g_variant_new("(sa{sv})", "", &options), "org.gnome.Mutter.ScreenCast");
    if (!recorded) return;
    stream_ = objectPathIn(recorded);
    // The signal comes on the context current where it was subscribed: this object's own.
    g_main_context_push_thread_default(context_);
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream_.c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer self) { g_variant_get(parameters, "(u)", &static_cast<GnomeRemoteInput*>(self)->node_); },
        this, nullptr);
    if (auto started = call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr))
      g_variant_unref(started);
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         node_ == 0 && std::chrono::steady_clock::now() < deadline;) {
      g_main_context_iteration(context_, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_dbus_connection_signal_unsubscribe(connection_, subscription);
    g_main_context_pop_thread_default(context_);
    if (node_ == 0) {
      failure_ = "mutter's screen cast of the monitor never started";
      return;
    }
    const std::string remote = std::string(testGnomeRuntime()) + "/pipewire-0";
    auto opened = PipeWireStream::open({.remote = remote, .nodeId = node_}, clock_);
    if (!opened) {
      failure_ = opened.error().message();
      return;
    }
    screen_ = std::move(*opened);
    if (!screen_->waitForPicture(std::chrono::seconds(20))) failure_ = "mutter's screen cast showed nothing";
  }

  void pressKeycode(std::uint32_t code, bool down) {
    if (auto done = call(session_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeycode",
                         g_variant_new("(ub)", code, down ? TRUE : FALSE)))
      g_variant_unref(done);
  }

  static std::string objectPathIn(GVariant* reply) {
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string result = path ? path : "";
    g_variant_unref(reply);
    return result;
  }

  GVariant* call(const std::string& path, const char* interface, const char* method, GVariant* arguments,
                 const char* destination = "org.gnome.Mutter.RemoteDesktop") {
    if (!connection_) return nullptr;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(connection_, destination, path.c_str(), interface, method, arguments,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    if (!reply && failure_.empty())
      failure_ = std::string(method) + ": " + (error ? error->message : "no answer");
    if (error) g_error_free(error);
    return reply;
  }

  GMainContext* context_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::string session_;
  std::string stream_;
  std::uint32_t node_ = 0;
  ManualClock clock_;
  std::unique_ptr<PipeWireStream> screen_;
  std::string failure_;
};

}  // namespace vx::testing
