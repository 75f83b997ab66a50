#pragma once
// A colour swatch that opens the colour picker on a click and writes every colour the picker
// reports through its binding (one change each). Opacity shows over a checkerboard.

#include <QWidget>

#include "app/DesignSystem/Choice.h"

namespace vx {

class ColorPicker;

class ColorWell : public QWidget {
 public:
  // `picker` must outlive the well.
  ColorWell(Binding<QColor> color, bool withAlpha, ColorPicker& picker, QWidget* parent = nullptr);

  static constexpr double kWidth = 44;
  static constexpr double kHeight = 22;
  static constexpr double kRadius = 5;
  static constexpr double kInset = 3;

  QColor color() const { return color_.get ? color_.get() : QColor(); }
  bool withAlpha() const { return withAlpha_; }
  // Opens the picker, as a click does.
  void open();
  // Shows a colour changed elsewhere.
  void sync() { update(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Binding<QColor> color_;
  bool withAlpha_;
  ColorPicker* picker_;
};

}  // namespace vx
