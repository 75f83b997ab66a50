#include "app/DesignSystem/Symbols.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "app/DesignSystem/svg/SvgModule.h"
#include "platform/module/Modules.h"

// Resources of a static library have to be registered by hand, outside any namespace.
static void registerSymbolResources() { Q_INIT_RESOURCE(Symbols); }

namespace vx::Symbols {

namespace {

void registerOnce() {
  static std::once_flag registered;
  std::call_once(registered, [] { registerSymbolResources(); });
}

// The drawings' module, asked for with the first drawing read. Without it every symbol draws as a
// crossed box, and the loader's reason is said once.
const SvgModule* drawings() {
  static const SvgModule* const module = [] () -> const SvgModule* {
    const auto loaded = Modules::loaded<SvgModule>();
    if (loaded) return *loaded;
    std::fprintf(stderr, "vexmara: %s\n", loaded.error().message().c_str());
    return nullptr;
  }();
  return module;
}

struct ReleaseDrawing {
  void operator()(SvgDrawing* drawing) const { drawings()->release(drawing); }
};
using Drawing = std::unique_ptr<SvgDrawing, ReleaseDrawing>;

// Each drawing parsed at its first use and never changed afterwards: a window draws a handful of the
// hundred or so, and parsing them all cost the first window's paint several milliseconds.
SvgDrawing* renderer(const QString& name) {
  static std::mutex guard;
  static std::map<QString, Drawing> parsed;
  registerOnce();
  const std::lock_guard lock(guard);
  auto found = parsed.find(name);
  if (found == parsed.end()) {
    // A name without a drawing is remembered too, as null.
    const SvgModule* module = drawings();
    Drawing drawing(module ? module->read(QStringLiteral(":/symbols/%1.svg").arg(name)) : nullptr);
    found = parsed.emplace(name, std::move(drawing)).first;
  }
  return found->second.get();
}

// Each symbol drawn and tinted once for a size and colour: a panel repaints its symbols with every
// change of a neighbour (a meter's level, a hover), and the drawing is the dear part.
using LayerKey = std::tuple<QString, int, QRgb>;
constexpr std::size_t kKeptLayers = 512;  // Enough for every symbol of a few windows in their states.

std::mutex& layersGuard() {
  static std::mutex guard;
  return guard;
}
std::map<LayerKey, QImage>& layers() {
  static std::map<LayerKey, QImage> kept;
  return kept;
}

std::optional<QImage> keptLayer(const LayerKey& key) {
  const std::lock_guard lock(layersGuard());
  auto found = layers().find(key);
  if (found == layers().end()) return std::nullopt;
  return found->second;
}

QImage tinted(SvgDrawing& svg, const QString& name, int pixels, const QColor& color) {
  auto key = std::make_tuple(name, pixels, color.rgba());
  if (auto layer = keptLayer(key)) return *layer;
  // One drawing at a time, since a drawing read once is drawn by the launch's preparing thread and
  // by the application's; a second asking for the same layer finds it kept once the first is done.
  static std::mutex drawing;
  const std::lock_guard drawn(drawing);
  if (auto layer = keptLayer(key)) return *layer;
  QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    drawings()->draw(svg, p, QRectF(0, 0, pixels, pixels));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(layer.rect(), color);
  }
  const std::lock_guard lock(layersGuard());
  // Past the limit the kept ones start over.
  if (layers().size() >= kKeptLayers) layers().clear();
  layers().emplace(std::move(key), layer);
  return layer;
}

// The layer's side in pixels for a square of `side` points at `scale` device pixels a point.
int layerPixels(double side, double scale) { return std::max(1, static_cast<int>(std::ceil(side * scale))); }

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
  registerOnce();
  QStringList list;
  const QDir folder(QStringLiteral(":/symbols"));
  for (const QString& file : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
    if (renderer(file.chopped(4))) list << file.chopped(4);
  }
  return list;
}

void readAll() { (void)names(); }

std::jthread prepare(std::vector<Look> looks, double pixelRatio) {
  return std::jthread([looks = std::move(looks), scale = std::max(1.0, pixelRatio)] {
    for (const Look& look : looks) {
      if (look.side <= 0) continue;
      if (SvgDrawing* svg = renderer(look.name)) (void)tinted(*svg, look.name, layerPixels(look.side, scale), look.color);
    }
  });
}

bool kept(const Look& look, double pixelRatio) {
  return keptLayer(std::make_tuple(look.name, layerPixels(look.side, std::max(1.0, pixelRatio)), look.color.rgba()))
      .has_value();
}

double boxFor(double points) { return std::round(points * 1.25 * 2) / 2; }

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
  const double side = std::min(rect.width(), rect.height());
  if (side <= 0) return;
  const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  SvgDrawing* svg = renderer(name);
  if (!svg) {
    paintPlaceholder(painter, box, color);
    return;
  }
  // Drawn black into a layer of the device's resolution and tinted there, so the drawing's own
  // colours never show.
  const double scale = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0) *
                       std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
  const int pixels = layerPixels(side, scale);
  const QImage layer = tinted(*svg, name, pixels, color);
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
