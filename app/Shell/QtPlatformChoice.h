#pragma once
// Which of Qt's platforms Vexmara runs on. Its windows are X11 windows everywhere, on XWayland on a
// Wayland desktop, so a session's wish for Qt's Wayland platform (QT_QPA_PLATFORM=wayland, often
// set for a whole sway session) is not followed: Qt would stop at once where its Wayland plugin is
// not installed, and nothing could be recorded where it is. Other platforms (offscreen, which the
// tests use) are kept.

#include <string>

namespace vx::QtPlatformChoice {

// The platform for `requested` (the value of QT_QPA_PLATFORM, a ';'-separated list; null when unset).
std::string platform(const char* requested);

}  // namespace vx::QtPlatformChoice
