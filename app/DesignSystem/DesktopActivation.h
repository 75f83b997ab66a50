#pragma once
// Brings one of our windows to the front with the keyboard as the person expects after asking for
// it (a recording stopped, a project opened). Qt's activation carries the time of our own last
// input, which a window manager that guards against focus stealing (GNOME's) refuses once the
// person has clicked elsewhere since, turning the window into a "is ready" notice; a recording
// stopped by its timer or by an agent has no input of ours at all. Where a window manager runs,
// the window is asked of it once more, as the desktop's pager would, once it has the window.
// Main thread.

class QWidget;

namespace vx::DesktopActivation {

void bringToFront(QWidget* window);

}  // namespace vx::DesktopActivation
