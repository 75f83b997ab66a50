#pragma once
// The keyboard focus ring of the design system's own controls: shown on the control that Tab (or a
// shortcut) moved focus to, never after a click, as desktop controls do.

#include <QRectF>

class QPainter;
class QWidget;

namespace vx::FocusRing {

// Makes `control` keep how focus last came to it; every control that paints a ring calls it once.
void follow(QWidget* control);
bool shows(const QWidget& control);
// A ring inside the edge of the control's shape, readable on every fill the controls use.
void paint(QPainter& painter, const QRectF& bounds, double radius);

}  // namespace vx::FocusRing
