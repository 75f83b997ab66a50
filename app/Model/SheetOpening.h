#pragma once
// Opens a window-modal sheet only once the window it belongs to is shown. A window manager takes a
// sheet mapped before its window for a window of its own, which the window then covers whenever it
// comes forward, leaving the window blocked under a sheet no one can see.

class QDialog;

namespace vx::SheetOpening {

// Opens `sheet` (with `QDialog::open`) now if its parent's window is shown, otherwise just after
// that window is next shown.
void openOnShownWindow(QDialog* sheet);

}  // namespace vx::SheetOpening
