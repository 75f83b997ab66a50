#pragma once
// A window manager that tiles (sway's) gives a new window its tile whatever the window's smallest
// size says, and the window is drawn cut off at the tile's edge. Such a manager floats a window
// whose size hints fix its size at its mapping: a main window given less than its smallest size
// is mapped once more with its size fixed at the size it opens at, brought forward with its sheets,
// and free to be resized again once the manager shows it. Once per window; main thread.

class QWidget;

namespace vx::CutTileFloat {

// From now on; `window` has the size it opens at.
void watch(QWidget* window);

}  // namespace vx::CutTileFloat
