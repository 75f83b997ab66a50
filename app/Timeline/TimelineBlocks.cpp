#include "app/Timeline/TimelineBlocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

// The scene colours of the camera lane that the theme has no token for.
constexpr QColor kSceneScreen = Theme::rgb(0.396, 0.427, 0.494);
constexpr QColor kSceneSplit = Theme::rgb(0.682, 0.471, 0.718);
constexpr QColor kSceneCamera = Theme::rgb(0.78, 0.471, 0.541);
constexpr double kSelectedBorder = 1.5;
constexpr double kBorder = 1;
constexpr double kSelectedBorderOpacity = 0.85;
constexpr double kBorderOpacity = 0.9;

}  // namespace

QRect plainRect(const QRectF& rect) {
  // Whole points need no antialiasing, which is most of the cost of a small fill.
  const int left = static_cast<int>(std::floor(rect.left()));
  const int right = std::max(static_cast<int>(std::ceil(rect.right())), left + 1);
  return QRect(left, static_cast<int>(std::round(rect.top())), right - left, static_cast<int>(std::round(rect.height())));
}

QColor tintColor(LaneTint tint) {
  switch (tint) {
    case LaneTint::video:
      return Theme::trackVideo;
    case LaneTint::camera:
      return Theme::trackCamera;
    case LaneTint::zoom:
      return Theme::trackZoom;
    case LaneTint::loupe:
      return Theme::trackLoupe;
    case LaneTint::text:
      return Theme::trackText;
    case LaneTint::privacy:
      return Theme::trackPrivacy;
    case LaneTint::audio:
      return Theme::trackAudio;
    case LaneTint::voice:
      return Theme::trackVoice;
    case LaneTint::warning:
      return Theme::warning;
    case LaneTint::accent:
      return Theme::accent;
    case LaneTint::white:
      return Qt::white;
    case LaneTint::sceneScreen:
      return kSceneScreen;
    case LaneTint::sceneSplit:
      return kSceneSplit;
    case LaneTint::sceneCamera:
      return kSceneCamera;
  }
  return Theme::trackVideo;
}

QRectF visiblePart(const QRectF& rect, const QRectF& visible) {
  // Past the painted area by more than a corner, the cut ends lie outside what is shown.
  constexpr double kMargin = 2 * Block::kRadius;
  if (visible.isEmpty()) return rect;
  const double left = std::max(rect.left(), visible.left() - kMargin);
  const double right = std::min(rect.right(), visible.right() + kMargin);
  if (right <= left) return QRectF(rect.left(), rect.top(), 0, rect.height());
  return QRectF(left, rect.top(), right - left, rect.height());
}

void Block::paint(QPainter& painter, const QRectF& full, const QRectF& visible) const {
  const QRectF rect = visiblePart(full, visible);
  // A block under a few points (a long recording at a small zoom) is a plain bar: its border and
  // label could not be seen, and thousands of them must paint quickly.
  if (rect.width() < kPlainBelow) {
    painter.fillRect(plainRect(rect), Theme::opacity(color, isSelected ? kSelectedFill : kFill));
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = (isSelected ? kSelectedBorder : kBorder) / 2;
  const QRectF inside = rect.adjusted(inset, inset, -inset, -inset);
  const double radius = std::min(kRadius, std::min(rect.width(), rect.height()) / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::opacity(color, isSelected ? kSelectedFill : kFill));
  painter.drawRoundedRect(rect, radius, radius);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(isSelected ? Theme::opacity(Qt::white, kSelectedBorderOpacity)
                                 : Theme::opacity(color, kBorderOpacity),
                      isSelected ? kSelectedBorder : kBorder));
  painter.drawRoundedRect(inside, std::max(radius - inset, 0.0), std::max(radius - inset, 0.0));
  const double padding = std::max(kLabelPadding, labelInset + 2);
  if (label && full.width() > 2 * padding + kLeastLabelWidth && rect.right() > full.left() + padding) {
    static const QFont font = Theme::systemFont(kLabelPoints, QFont::DemiBold);
    static const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Laid out against the whole block, never the painted part: a strip repainted under the
    // playhead must draw the same letters as the rest of the label around it.
    const QRectF text = full.adjusted(padding, 0, -padding, 0);
    const QString shown = metrics.elidedText(*label, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  painter.restore();
}

QRect PlayheadLine::strip(double x, int height) {
  const int left = static_cast<int>(std::floor(x - kKnob / 2 - 1));
  return QRect(left, 0, static_cast<int>(kKnob) + 3, height);
}

void PlayheadLine::paint(QPainter& painter, double x, double height) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::accent);
  painter.drawRect(QRectF(x - kWidth / 2, 0, kWidth, height));
  painter.drawEllipse(QRectF(x - kKnob / 2, 0, kKnob, kKnob));
  painter.restore();
}

}  // namespace vx
