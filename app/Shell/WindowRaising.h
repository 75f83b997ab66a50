#pragma once
// Brings a main window to the front together with the sheets and dialogs it owns. A window
// manager keeps such transient windows above their parent by itself; without one (a bare X
// server, as under Xvfb) raising the parent alone would bury a sheet opened before it was shown,
// and a window-modal sheet hidden that way leaves the whole window deaf to the pointer.

class QWidget;

namespace vx::WindowRaising {

// Shows and raises `window`, raises each of its shown child windows above it and activates the
// window, or its sheet where one is up (which blocks the window), and raises an alert that holds
// the whole application above them all.
void bringForward(QWidget* window);

}  // namespace vx::WindowRaising
