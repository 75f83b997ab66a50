#pragma once
// The tests' KDE Plasma desktop (scripts/test.d/kde.sh): KWin on its virtual backend with one
// 1920×1080 output, PipeWire and the desktop portal with its KDE backend. KdeFakeInput moves KWin's
// pointer as a person's mouse would (KWin's fake input). KdeKeptChoice writes into the desktop's
// permission store the choice KDE's portal keeps once a person has shared the one screen and let it
// be remembered, so that a session started with its token needs no dialog (the portal's chooser,
// which needs Plasma's workspace, is not installed). Tests that use the desktop hold KdeLock, since
// ctest runs test processes side by side.

#include <fcntl.h>
// Qt's `signals` keyword would rename a field of GDBus's headers in the application's tests.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

extern char** environ;

namespace vx::testing {

inline const char* testKdeBus() { return std::getenv("VEXMARA_TEST_KDE_BUS"); }
inline const char* testKdeDisplay() { return std::getenv("VEXMARA_TEST_KDE_DISPLAY"); }
inline const char* testKdeRuntime() { return std::getenv("VEXMARA_TEST_KDE_RUNTIME"); }
inline const char* testKdeXDisplay() { return std::getenv("VEXMARA_TEST_KDE_X_DISPLAY"); }
inline const char* testKdeInput() { return std::getenv("VEXMARA_TEST_KDE_INPUT"); }

#define VX_REQUIRE_TEST_KDE()                                                                             \
  if (!::vx::testing::testKdeBus() || !::vx::testing::testKdeRuntime() || !::vx::testing::testKdeInput()) \
  GTEST_SKIP() << "VEXMARA_TEST_KDE_BUS is not set: no test KDE desktop with its portal "                 \
                  "(scripts/test starts one where kwin_wayland is installed)"

inline constexpr int testKdeWidth = 1920;
inline constexpr int testKdeHeight = 1080;

class KdeLock {
 public:
  KdeLock() {
    const auto path = runTemporaryFolder() / "vexmara-test-kde.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~KdeLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  KdeLock(const KdeLock&) = delete;
  KdeLock& operator=(const KdeLock&) = delete;

 private:
  int fd_ = -1;
};

// KWin's pointer, moved by the service's kde-fake-input; false where KWin refused the request.
class KdeFakeInput {
 public:
  bool moveTo(double x, double y) { return run({"move", std::to_string(x), std::to_string(y)}); }
  bool click() {
    constexpr const char* leftButton = "272";  // BTN_LEFT
    return run({"button", leftButton, "1"}) && run({"button", leftButton, "0"});
  }

 private:
  static bool run(const std::vector<std::string>& request) {
    std::vector<std::string> words{testKdeInput(), testKdeDisplay()};
    words.insert(words.end(), request.begin(), request.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// The choice KDE's portal (5.27) keeps for "the screen at 0, 0", under `token` (a UUID), as the
// portal stores it after a person shared that screen: its own data ("KDE", version 1, the outputs
// chosen as a Qt data stream of a map), readable by programs that are not sandboxed. Empty once
// written, else what failed.
inline std::string keepKdeScreenChoice(const std::string& token) {
  // QDataStream of QVariantMap{"outputs": QVariantList{QString("0x0")}}: the count, the key in
  // UTF-16 with its length in bytes, then each value as its type (9 list, 10 string), a null flag
  // and the value.
  std::vector<std::uint8_t> payload;
  auto u32 = [&](std::uint32_t value) {
    for (int shift : {24, 16, 8, 0}) payload.push_back(std::uint8_t(value >> shift));
  };
  auto text = [&](const std::string& ascii) {
    u32(std::uint32_t(ascii.size() * 2));
    for (char c : ascii) payload.insert(payload.end(), {0, std::uint8_t(c)});
  };
  u32(1);
  text("outputs");
  u32(9), payload.push_back(0), u32(1);
  u32(10), payload.push_back(0), text("0x0");

  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      testKdeBus(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  std::string failure;
  auto call = [&](const char* method, GVariant* arguments) {
    if (!failure.empty()) {
      g_variant_unref(g_variant_ref_sink(arguments));
      return;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
        "org.freedesktop.impl.portal.PermissionStore", method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
        10'000, nullptr, &error);
    if (reply) {
      g_variant_unref(reply);
    } else {
      failure = std::string(method) + ": " + (error ? error->message : "no answer");
      g_clear_error(&error);
    }
  };
  if (!bus) {
    failure = error ? error->message : "no bus";
    g_clear_error(&error);
    return failure;
  }
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, payload.data(), payload.size(), 1);
  GVariant* kept = g_variant_new("(suv)", "KDE", 1u, bytes);
  call("SetValue", g_variant_new("(sbsv)", "screencast", TRUE, token.c_str(), kept));
  const char* yes[] = {"yes", nullptr};
  call("SetPermission", g_variant_new("(sbss^as)", "screencast", TRUE, token.c_str(), "", yes));
  g_object_unref(bus);
  return failure;
}

}  // namespace vx::testing
