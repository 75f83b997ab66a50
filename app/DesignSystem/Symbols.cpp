#include "app/DesignSystem/Symbols.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

// Resources of a static library have to be registered by hand, outside any namespace.
static void registerSymbolResources() { Q_INIT_RESOURCE(Symbols); }

namespace vx::Symbols {

namespace {

QString pathOf(const QString& name) { return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"); }

void ensureResources() {
  static const bool registered = [] {
    registerSymbolResources();
    return true;
  }();
  (void)registered;
}

// Parsed drawings, kept for the process: symbols are drawn on every repaint.
QSvgRenderer* renderer(const QString& name) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  ensureResources();
  auto it = cache.find(name);
  if (it == cache.end()) {
    std::shared_ptr<QSvgRenderer> r;
    if (QFile::exists(pathOf(name))) {
      r = std::make_shared<QSvgRenderer>(pathOf(name));
      if (!r->isValid()) r.reset();
    }
    it = cache.insert(name, r);
  }
  return it->get();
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
  ensureResources();
  QStringList list;
  for (const QString& file :
       QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files)) {
    list << file.chopped(4);
  }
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
