#include "app/Recorder/BarTextButton.h"

#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

BarTextButton::BarTextButton(const QString& title, std::optional<QColor> tint, QWidget* parent)
    : QPushButton(title, parent), tint_(tint) {
  setFocusPolicy(Qt::NoFocus);
  setFont(Theme::systemFont(12, QFont::DemiBold));
  setFixedHeight(kHeight);
  setCursor(Qt::ArrowCursor);
}

QSize BarTextButton::sizeHint() const {
  return {static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(text()))) + 2 * kInset, kHeight};
}

void BarTextButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(QRectF(rect()), kRadius),
                   tint_ ? *tint_ : Theme::rgb(1, 1, 1, 0.1));
  painter.setPen(tint_ ? QColor(Qt::white) : Theme::text);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vx
