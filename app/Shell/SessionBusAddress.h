#pragma once
// The session bus address the application's libraries are given. Where the environment names none,
// libdbus looks at the runtime folder's bus and, finding none there, starts one for the X display
// by forking the process to run dbus-launch, while the toolkit's first look at the bus (the
// accessibility bridge, made with the recorder bar) waits on the main thread. A child forked from a
// process of many threads can hang before it runs anything, and the launch, every agent call and
// the quit with it. The runtime folder's bus is therefore named outright: the desktop's own place for
// it, where a bus is found as before and, where none runs, the look fails at once instead.

#include <optional>
#include <string>

namespace vx::SessionBusAddress {

// The environment variable libdbus and GLib read.
inline constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";

// The address to set: none when `given` (the variable's value, null when unset) names a bus or
// there is no absolute runtime folder (XDG_RUNTIME_DIR) to find one in.
std::optional<std::string> forEnvironment(const char* given, const char* runtimeFolder);

// Whether `address` (the variable's value, null when unset) can name a running bus: a Unix socket's
// path that is there, or an address of another kind, which only a connection would tell.
bool mayBeRunning(const char* address);

// Sets the variable as forEnvironment() says, from this process's environment. Call before any
// thread starts: the environment is not safe to change beside readers.
void settle();

}  // namespace vx::SessionBusAddress
