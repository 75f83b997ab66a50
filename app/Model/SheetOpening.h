#pragma once
// Opens a window-modal sheet only once the window it belongs to is shown, and no alert is up over
// it. A window manager takes a sheet mapped before its window for a window of its own, which the
// window then covers whenever it comes forward, leaving the window blocked under a sheet no one can
// see; and a sheet opened under a notice (a recording's fault told as it ended, then "Your video is
// ready") would show two sheets at once, the notice's over the other's buttons.

class QDialog;

namespace vx::SheetOpening {

// Opens `sheet` (with `QDialog::open`) now if its parent's window is shown and no alert is up over
// that window or the whole application; otherwise once the window is next shown and the alerts
// up then are answered.
void openOnShownWindow(QDialog* sheet);

}  // namespace vx::SheetOpening
