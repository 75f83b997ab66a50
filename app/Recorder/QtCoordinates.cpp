#include "app/Recorder/QtCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "app/Recorder/Coordinates.h"

namespace vx::QtCoordinates {

namespace {

// The primary screen's window-list frame, in Qt's global positions.
QRectF primaryGeometry() {
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? QRectF(primary->geometry()) : QRectF();
}

}  // namespace

double primaryHeight() { return primaryGeometry().height(); }

RectF globalFromQt(const QRectF& rect) {
  const QRectF primary = primaryGeometry();
  const RectF list{rect.x() - primary.x(), rect.y() - primary.y(), rect.width(), rect.height()};
  return Coordinates::flipped(list, primary.height());
}

QRectF qtFromGlobal(const RectF& rect) {
  const QRectF primary = primaryGeometry();
  const RectF list = Coordinates::flipped(rect, primary.height());
  return {list.x + primary.x(), list.y + primary.y(), list.width, list.height};
}

PointF globalFromQt(QPointF point) {
  const QRectF primary = primaryGeometry();
  return Coordinates::flipped(PointF{point.x() - primary.x(), point.y() - primary.y()}, primary.height());
}

QPointF qtFromGlobal(PointF point) {
  const QRectF primary = primaryGeometry();
  const PointF list = Coordinates::flipped(point, primary.height());
  return {list.x + primary.x(), list.y + primary.y()};
}

PointF pointerLocation() { return globalFromQt(QPointF(QCursor::pos())); }

}  // namespace vx::QtCoordinates
