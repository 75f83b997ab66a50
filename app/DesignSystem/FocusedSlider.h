#pragma once
// A plain slider that takes the mouse wheel only once it has focus (a click or Tab gives it), so
// that a wheel meant to scroll the panel under the pointer never moves a value on its way.

#include <QSlider>

namespace vx {

class FocusedSlider : public QSlider {
 public:
  explicit FocusedSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace vx
