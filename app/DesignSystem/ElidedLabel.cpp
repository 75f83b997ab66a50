#include "app/DesignSystem/ElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vx {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
  setFont(font);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QString ElidedLabel::shownText() const {
  return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetricsF fm(font());
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_))), static_cast<int>(std::ceil(fm.height()))};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(color_);
  painter.drawText(rect(), static_cast<int>(alignment_ | Qt::TextSingleLine), shownText());
}

}  // namespace vx
