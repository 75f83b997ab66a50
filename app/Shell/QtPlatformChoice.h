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

// Qt's platform theme for `requested` (QT_QPA_PLATFORMTHEME; null when unset) on `platform`: on
// X11, the desktop portal's, so that the file dialogs are the desktop's own through the portal's
// FileChooser where a portal runs (Qt falls back to its own dialog, in the application's look,
// where none answers); what a person or a test names stays. Without a session bus no portal can
// answer, and Qt's portal theme would keep its unanswered question to the bus to the end.
std::string platformTheme(const char* requested, const std::string& platform, bool sessionBus);

}  // namespace vx::QtPlatformChoice
