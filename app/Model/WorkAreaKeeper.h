#pragma once
// Keeps windows where WindowPlacement puts them as the window manager places them: a window
// within its screen's work area as it is shown (the window manager frames and places it only
// then, and may put it partly off the screen), and a sheet centred on its window whenever that is
// placed or moved. Main thread.

class QWidget;

namespace vx::WorkAreaKeeper {

// From the next showing of `window` on; once per window.
void keepWithin(QWidget* window);
// `sheet` (a window of its own) centred on its parent's window while it is shown.
void keepCentred(QWidget* sheet);
// `window`, a window of its own with no parent, opens centred on `over` (its screen's work area when
// that is gone or hidden) at its first showing; from then on it stays where the person puts it.
void openCentred(QWidget* window, QWidget* over);

}  // namespace vx::WorkAreaKeeper
