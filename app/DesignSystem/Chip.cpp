#include "app/DesignSystem/Chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

Chip::Chip(const QString& text, const QColor& tint, std::optional<QString> icon, QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint), icon_(std::move(icon)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor Chip::fill(const QColor& tint) { return Theme::opacity(tint, 0.13); }
QColor Chip::border(const QColor& tint) { return Theme::opacity(tint, 0.22); }

QSize Chip::sizeHint() const {
  double width = QFontMetricsF(Theme::Typography::micro()).horizontalAdvance(text_) + 2 * kPadding;
  if (icon_) width += Symbols::boxFor(kSymbolPoints) + kGap;
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kHeight)};
}

void Chip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const double capsule = bounds.height() / 2;
  painter.fillPath(ContinuousCorners::path(bounds, capsule), fill(tint_));
  paintInnerBorder(painter, bounds, capsule, 1, border(tint_));
  double x = bounds.left() + kPadding;
  if (icon_) {
    const double side = Symbols::boxFor(kSymbolPoints);
    Symbols::paint(painter, QRectF(x, bounds.center().y() - side / 2, side, side), *icon_, tint_);
    x += side + kGap;
  }
  painter.setFont(Theme::Typography::micro());
  painter.setPen(tint_);
  painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text_);
}

}  // namespace vx
