#include "app/Home/AppMark.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

AppMark::AppMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppMark::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void AppMark::paint(QPainter& painter, const QRectF& rect) {
  const double size = std::min(rect.width(), rect.height());
  if (size <= 0) return;
  const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(square.topLeft(), square.bottomRight());
  gradient.setColorAt(0, Theme::accent);
  gradient.setColorAt(1, Theme::opacity(Theme::accent, kFadedOpacity));
  painter.fillPath(ContinuousCorners::path(square, kCornerFraction * size), gradient);
  const double side = Symbols::boxFor(kSymbolFraction * size);
  const QPointF centre = square.center() + QPointF(kSymbolNudge * size, 0);
  Symbols::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                 QStringLiteral("play.fill"), Qt::white);
  painter.restore();
}

void AppMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(0, 0, size_, size_));
}

}  // namespace vx
