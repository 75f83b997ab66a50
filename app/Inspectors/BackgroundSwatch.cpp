#include "app/Inspectors/BackgroundSwatch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "core/Util/Overloaded.h"

namespace vx {

namespace {

void addSwatchStops(QGradient& gradient, const std::vector<RGBAColor>& colors) {
  if (colors.empty()) return;
  if (colors.size() == 1) {
    gradient.setColorAt(0, qColor(colors.front()));
    gradient.setColorAt(1, qColor(colors.front()));
    return;
  }
  for (std::size_t i = 0; i < colors.size(); ++i)
    gradient.setColorAt(static_cast<double>(i) / static_cast<double>(colors.size() - 1), qColor(colors[i]));
}

QPointF swatchPoint(const QRectF& rect, double ux, double uy) {
  return {rect.left() + ux * rect.width(), rect.top() + uy * rect.height()};
}

void paintSwatchSymbol(QPainter& painter, const QRectF& rect, const char* symbol) {
  painter.fillRect(rect, Theme::surfaceRaised);
  const double side = Symbols::boxFor(BackgroundSwatch::kSymbolPoints);
  Symbols::paint(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                 QString::fromLatin1(symbol), Theme::textTertiary);
}

}  // namespace

BackgroundSwatch::BackgroundSwatch(BackgroundStyle style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {}

void BackgroundSwatch::paint(QPainter& painter, const QRectF& rect, const BackgroundStyle& style) {
  painter.save();
  std::visit(Overloaded{
                 [&](const BackgroundStyle::Solid& s) { painter.fillRect(rect, qColor(s.color)); },
                 [&](const BackgroundStyle::LinearGradient& g) {
                   const double theta = g.angle * std::numbers::pi / 180;
                   QLinearGradient gradient(
                       swatchPoint(rect, 0.5 + 0.5 * std::cos(theta + std::numbers::pi),
                                   0.5 + 0.5 * std::sin(theta + std::numbers::pi)),
                       swatchPoint(rect, 0.5 + 0.5 * std::cos(theta), 0.5 + 0.5 * std::sin(theta)));
                   addSwatchStops(gradient, g.colors);
                   painter.fillRect(rect, gradient);
                 },
                 [&](const BackgroundStyle::RadialGradient& g) {
                   // Around the tile's centre whatever the style's centre is, as a preview.
                   QRadialGradient gradient(rect.center(), kRadialOuter, rect.center());
                   gradient.setColorAt(0, Qt::transparent);
                   std::vector<RGBAColor> colors = g.colors;
                   if (!colors.empty()) {
                     const double inner = kRadialInner / kRadialOuter;
                     gradient.setColorAt(0, qColor(colors.front()));
                     for (std::size_t i = 0; i < colors.size(); ++i) {
                       const double t = colors.size() == 1
                                            ? 1.0
                                            : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
                       gradient.setColorAt(inner + (1 - inner) * t, qColor(colors[i]));
                     }
                   }
                   painter.fillRect(rect, gradient);
                 },
                 [&](const BackgroundStyle::Mesh& m) {
                   const auto& colors = m.colors;
                   const std::size_t n = colors.size();
                   if (n == 0) return;
                   const std::vector<RGBAColor> lower(
                       colors.begin(),
                       colors.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, n)));
                   const std::vector<RGBAColor> upper(
                       colors.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, n)), colors.end());
                   QLinearGradient below(rect.topLeft(), rect.bottomRight());
                   addSwatchStops(below, lower);
                   painter.fillRect(rect, below);
                   QLinearGradient above(rect.bottomLeft(), rect.topRight());
                   addSwatchStops(above, upper);
                   painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
                   painter.fillRect(rect, above);
                 },
                 [&](const BackgroundStyle::Aurora& a) {
                   QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
                   addSwatchStops(gradient, a.colors);
                   painter.fillRect(rect, gradient);
                 },
                 [&](const BackgroundStyle::Image&) { paintSwatchSymbol(painter, rect, "photo"); },
                 [&](const BackgroundStyle::None&) { paintSwatchSymbol(painter, rect, "square.slash"); },
             },
             style.value);
  painter.restore();
}

void BackgroundSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(rect()), style_);
}

}  // namespace vx
