#pragma once
// Round trips to the X server through a connection the caller already holds (the toolkit's). Once
// one returns, the server has carried out every request sent on that connection before it, so a
// window shown, hidden or drawn has changed on the screen (or, under a Wayland compositor, been
// handed to it). A window manager carries out a window's new size itself, in its own time: the
// size is waited for apart.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace vx {

// `connection` is an xcb_connection_t*; nothing happens on a null or failed one.
void waitForServer(void* connection);

// The size `window` has on the server, which a window manager may have given below the window's
// smallest size (a toolkit that keeps to that size says otherwise); absent where it cannot be read.
std::optional<std::pair<int, int>> windowSize(void* connection, std::uint32_t window);

// Returns once `window` has the size asked of it on the server, or after `longest` (real time):
// false then, or where the window cannot be read.
bool waitForWindowSize(void* connection, std::uint32_t window, int width, int height,
                       std::chrono::milliseconds longest);

}  // namespace vx
