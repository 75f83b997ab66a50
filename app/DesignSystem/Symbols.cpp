#include "app/DesignSystem/Symbols.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <memory>

// Resources of a static library have to be registered by hand, outside any namespace.
static void registerSymbolResources() { Q_INIT_RESOURCE(Symbols); }

namespace vx::Symbols {

namespace {

// Every drawing, parsed once at first use and never changed afterwards.
const std::map<QString, std::unique_ptr<QSvgRenderer>>& registry() {
  static const std::map<QString, std::unique_ptr<QSvgRenderer>> drawings = [] {
    registerSymbolResources();
    std::map<QString, std::unique_ptr<QSvgRenderer>> all;
    const QDir folder(QStringLiteral(":/symbols"));
    for (const QString& file : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
      auto svg = std::make_unique<QSvgRenderer>(folder.filePath(file));
      if (svg->isValid()) all.emplace(file.chopped(4), std::move(svg));
    }
    return all;
  }();
  return drawings;
}

QSvgRenderer* renderer(const QString& name) {
  const auto& drawings = registry();
  const auto found = drawings.find(name);
  return found == drawings.end() ? nullptr : found->second.get();
}

void paintPlaceholder(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, std::max(1.0, box.width() / 12));
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF r = box.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
  painter.drawRect(r);
  painter.drawLine(r.topLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomLeft());
  painter.restore();
}

}  // namespace

bool contains(const QString& name) { return renderer(name) != nullptr; }

QStringList names() {
  QStringList list;
  for (const auto& [name, svg] : registry()) list << name;
  return list;
}

double boxFor(double points) { return std::round(points * 1.25 * 2) / 2; }

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
  const double side = std::min(rect.width(), rect.height());
  if (side <= 0) return;
  const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  QSvgRenderer* svg = renderer(name);
  if (!svg) {
    paintPlaceholder(painter, box, color);
    return;
  }
  // Drawn black into a layer of the device's resolution and tinted there, so the drawing's own
  // colours never show.
  const double scale = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0) *
                       std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
  const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
  QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    svg->render(&p, QRectF(0, 0, pixels, pixels));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(layer.rect(), color);
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(box, layer);
  painter.restore();
}

QIcon icon(const QString& name, double side, const QColor& color) {
  const double dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(static_cast<int>(std::ceil(side * dpr)), static_cast<int>(std::ceil(side * dpr)));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paint(p, QRectF(0, 0, side, side), name, color);
  p.end();
  return QIcon(pixmap);
}

}  // namespace vx::Symbols
