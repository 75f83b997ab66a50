#include "app/Recorder/PickerPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Theme.h"

namespace vx::PickerPainting {

namespace {

constexpr double kHintPaddingX = 16;
constexpr double kHintPaddingY = 10;
constexpr double kHintFontSize = 14;

const QFont& hintFont() {
  static const QFont font = Theme::systemFont(kHintFontSize, QFont::Medium);
  return font;
}

}  // namespace

QColor dimColor() { return Theme::rgb(0, 0, 0, 0.38); }

QPainterPath Cutout::path(const QRectF& bounds) const {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(bounds);
  if (hole) path.addPath(ContinuousCorners::path(*hole, kHoleRadius));
  return path;
}

void Cutout::paint(QPainter& painter, const QRectF& bounds) const {
  painter.fillPath(path(bounds), dimColor());
}

QRectF Hint::rect(const QRectF& bounds) const {
  const QFontMetricsF metrics(hintFont());
  const QSizeF size(metrics.horizontalAdvance(text) + 2 * kHintPaddingX,
                    metrics.height() + 2 * kHintPaddingY);
  return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void Hint::paint(QPainter& painter, const QRectF& bounds) const {
  const QRectF pill = rect(bounds);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(pill, pill.height() / 2), Theme::rgb(0, 0, 0, 0.6));
  painter.setFont(hintFont());
  painter.setPen(Qt::white);
  painter.drawText(pill, Qt::AlignCenter, text);
}

QRegion marksRegion(const std::optional<QRectF>& rect, double margin, const QRectF& bounds,
                    const std::optional<std::string>& hint) {
  QRegion region;
  const int grow = static_cast<int>(std::ceil(margin));
  if (rect) region += rect->normalized().toAlignedRect().adjusted(-grow, -grow, grow, grow);
  if (hint) region += Hint{QString::fromStdString(*hint)}.rect(bounds).toAlignedRect().adjusted(-2, -2, 2, 2);
  return region;
}

}  // namespace vx::PickerPainting
