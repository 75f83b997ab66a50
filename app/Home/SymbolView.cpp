#include "app/Home/SymbolView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SymbolView::SymbolView(const QString& name, double points, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), color_(color) {
  const int side = static_cast<int>(std::ceil(Symbols::boxFor(points)));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::set(const QString& name, const QColor& color) {
  if (name == name_ && color == color_) return;
  name_ = name;
  color_ = color;
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Symbols::paint(painter, QRectF(rect()), name_, color_);
}

CapsuleBadge::CapsuleBadge(const QString& text, double points, const QColor& textColor, const QColor& fill,
                           QSizeF padding, QWidget* parent)
    : QWidget(parent),
      text_(text),
      font_(Theme::systemFont(points, QFont::DemiBold)),
      textColor_(textColor),
      fill_(fill),
      padding_(padding) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CapsuleBadge::sizeHint() const {
  const QFontMetricsF metrics(font_);
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * padding_.width())),
          static_cast<int>(std::ceil(metrics.height() + 2 * padding_.height()))};
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, bounds.height() / 2), fill_);
  painter.setFont(font_);
  painter.setPen(textColor_);
  painter.drawText(bounds, Qt::AlignCenter, text_);
}

}  // namespace vx
