#pragma once
// A control that opens a menu is drawn at rest once the menu has gone and the pointer is elsewhere.
// The menu holds the pointer while it is open, so a pointer that goes elsewhere from the menu, or a
// click outside that dismisses it, never tells the control that the pointer left: it kept its
// hovered look until the pointer next crossed it.

class QMenu;
class QWidget;

namespace vx::MenuHover {

// When `menu` hides, tells `control` that the pointer left it, unless the pointer is on it then.
void leaveWhenHidden(QMenu* menu, QWidget* control);
// Tells `control` now that the pointer left it, unless the pointer is on it.
void leaveUnlessPointedAt(QWidget* control);

}  // namespace vx::MenuHover
