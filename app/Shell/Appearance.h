#pragma once
// The application's one dark look for the parts Qt draws itself (message boxes, menus, the folder
// chooser, the tray menu): the Fusion style with a palette made of the theme's tokens.

#include <QPalette>

class QApplication;

namespace vx::Appearance {

QPalette palette();
// Sets the style and the palette for the whole application.
void apply(QApplication& application);

}  // namespace vx::Appearance
