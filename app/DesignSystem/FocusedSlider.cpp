#include "app/DesignSystem/FocusedSlider.h"

#include <QWheelEvent>

namespace vx {

FocusedSlider::FocusedSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  // No wheel focus: a wheel turned over the slider does not take focus for it either.
  setFocusPolicy(Qt::StrongFocus);
}

void FocusedSlider::wheelEvent(QWheelEvent* event) {
  // Ignored, the wheel goes on to the scrolling area around.
  if (!hasFocus()) return event->ignore();
  QSlider::wheelEvent(event);
}

}  // namespace vx
