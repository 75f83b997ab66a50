#include "app/DesignSystem/Surface.h"

#include <QEvent>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

void paintPanelSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(rect, radius), fill);
  painter.restore();
  paintInnerBorder(painter, rect, radius, 1, Theme::stroke);
}

void paintInnerBorder(QPainter& painter, const QRectF& rect, double radius, double width,
                      const QColor& color) {
  paintInnerBorder(painter, rect, radius, width, QBrush(color));
}

void paintInnerBorder(QPainter& painter, const QRectF& rect, double radius, double width,
                      const QBrush& brush) {
  if (rect.width() <= width || rect.height() <= width) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(brush, width));
  painter.drawPath(ContinuousCorners::borderPath(rect, radius, width));
  painter.restore();
}

QRectF hairlineRect(const QRectF& bounds, Edge edge, Qt::LayoutDirection direction) {
  const bool rtl = direction == Qt::RightToLeft;
  switch (edge) {
    case Edge::top:
      return {bounds.left(), bounds.top(), bounds.width(), 1};
    case Edge::bottom:
      return {bounds.left(), bounds.bottom() - 1, bounds.width(), 1};
    case Edge::leading:
      return {rtl ? bounds.right() - 1 : bounds.left(), bounds.top(), 1, bounds.height()};
    case Edge::trailing:
      return {rtl ? bounds.left() : bounds.right() - 1, bounds.top(), 1, bounds.height()};
  }
  return {};
}

Hairline::Hairline(QWidget* host, Edge edge) : QWidget(host), edge_(edge) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  host->installEventFilter(this);
  follow();
}

bool Hairline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
                                    event->type() == QEvent::LayoutDirectionChange)) {
    follow();
  }
  return QWidget::eventFilter(watched, event);
}

void Hairline::follow() {
  QWidget* host = parentWidget();
  setGeometry(hairlineRect(QRectF(host->rect()), edge_, host->layoutDirection()).toRect());
  raise();
}

void Hairline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::seam);
}

Outline::Outline(QWidget* host, const QColor& color) : QWidget(host), color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  host->installEventFilter(this);
  follow();
}

bool Outline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
    follow();
  return QWidget::eventFilter(watched, event);
}

void Outline::follow() {
  setGeometry(parentWidget()->rect());
  raise();
}

void Outline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintInnerBorder(painter, QRectF(rect()), 0, 1, color_);
}

}  // namespace vx
