#include "app/Recorder/BarDivider.h"

#include <QPainter>

#include "app/DesignSystem/Theme.h"

namespace vx {

BarDivider::BarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(2 * kSpace + 1, kHeight); }

void BarDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRectF(kSpace, 0, 1, kHeight), Theme::rgb(1, 1, 1, 0.12));
}

}  // namespace vx
