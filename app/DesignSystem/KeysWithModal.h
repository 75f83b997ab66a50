#pragma once
// Keeps the keyboard with a modal window of ours (an alert, a sheet given back after the file
// dialog) while it is up: it asks for it once the window is next exposed, and again whenever another
// of our windows takes it while this one blocks it. A window manager does this by itself; on a bare
// X server the keyboard falls to the root window as a window goes, or Qt passes it on to the window
// under a sheet, and Return and Escape go nowhere.

class QWidget;

namespace vx::KeysWithModal {

// From now on, for as long as `window` lives; asked again at its next exposure when called again.
void keep(QWidget* window);

}  // namespace vx::KeysWithModal
