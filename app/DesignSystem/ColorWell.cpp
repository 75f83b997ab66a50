#include "app/DesignSystem/ColorWell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "app/DesignSystem/ColorPicker.h"
#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

ColorWell::ColorWell(Binding<QColor> color, bool withAlpha, ColorPicker& picker, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), withAlpha_(withAlpha), picker_(&picker) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ColorWell::sizeHint() const { return {static_cast<int>(kWidth), static_cast<int>(kHeight)}; }

void ColorWell::open() {
  QPointer<ColorWell> self(this);
  picker_->pick(this, color(), withAlpha_, [self](const QColor& picked) {
    if (!self || !self->color_.set) return;
    QColor colour = picked;
    if (!self->withAlpha_) colour.setAlphaF(1);
    self->color_.set(colour);
    self->update();
  });
}

void ColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  paintPanelSurface(painter, bounds, kRadius, Theme::surfaceRaised);
  const QRectF swatch = bounds.adjusted(kInset, kInset, -kInset, -kInset);
  const QPainterPath shape = ContinuousCorners::path(swatch, kRadius - 2);
  painter.save();
  painter.setClipPath(shape);
  const QColor shown = color();
  if (shown.alphaF() < 1) {
    // A checkerboard under a colour with opacity.
    constexpr double cell = 4;
    painter.fillRect(swatch, Theme::rgb(0.85, 0.85, 0.85));
    for (double y = swatch.top(); y < swatch.bottom(); y += cell) {
      for (double x = swatch.left(); x < swatch.right(); x += cell) {
        const int parity =
            static_cast<int>((x - swatch.left()) / cell) + static_cast<int>((y - swatch.top()) / cell);
        if (parity % 2 == 0) painter.fillRect(QRectF(x, y, cell, cell), Theme::rgb(0.6, 0.6, 0.6));
      }
    }
  }
  painter.fillRect(swatch, shown);
  painter.restore();
  paintInnerBorder(painter, swatch, kRadius - 2, 1, Theme::strokeStrong);
}

void ColorWell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void ColorWell::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
    open();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vx
