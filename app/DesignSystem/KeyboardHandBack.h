#pragma once
// Gives the keyboard back to the window that had it when a window of ours was shown, once that window
// goes while it holds the keyboard. A window manager does this by itself; on a bare X server the
// keyboard falls to the root window instead, and every shortcut stops until something is clicked.

class QWidget;

namespace vx::KeyboardHandBack {

// From now on, for as long as `window` lives.
void install(QWidget* window);

}  // namespace vx::KeyboardHandBack
