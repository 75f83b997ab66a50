#include "app/Timeline/TimelineBlocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/Theme.h"
#include "app/Timeline/ShapePictures.h"

namespace vx {

namespace {

// The scene colours of the camera lane that the theme has no token for.
constexpr QColor kSceneScreen = Theme::rgb(0.396, 0.427, 0.494);
constexpr QColor kSceneSplit = Theme::rgb(0.682, 0.471, 0.718);
constexpr QColor kSceneCamera = Theme::rgb(0.78, 0.471, 0.541);
constexpr double kSelectedBorder = 1.5;
constexpr double kSelectedBorderOpacity = 0.85;
constexpr double kBorderOpacity = 0.9;
// From about this many spans in one fill the raster engine shares the fill out among its threads,
// which costs several times more than the fill of a small shape.
constexpr double kThreadedSpans = 90;

// The painter's scale to device pixels along x (2 on a high-density screen).
double deviceScale(const QPainter& painter) {
  const double scale = painter.deviceTransform().m11();
  return scale > 0 ? scale : 1;
}

double snapped(double x, double scale) { return std::round(x * scale) / scale; }

QRectF snappedSides(const QRectF& rect, double scale) {
  const double left = snapped(rect.left(), scale);
  const double right = std::max(snapped(rect.right(), scale), left + 1 / scale);
  return QRectF(left, rect.top(), right - left, rect.height());
}

using Outline = QVarLengthArray<QPointF, 96>;

// One half of a rounded rectangle's outline as points, from the top of the vertical line at
// `middle` round to its bottom (or back, `reversed`). The corners are short polygons fine enough
// at the device scale: the raster engine would otherwise split curves on every paint.
void addHalf(Outline& points, const QRectF& r, double radius, double middle, bool leading, double scale,
             bool reversed = false) {
  const int steps = std::clamp(static_cast<int>(std::ceil(radius * scale / 1.5)), 1, 8);
  Outline half;
  const auto corner = [&](double cx, double cy, double from, double to) {
    for (int i = 0; i <= steps; ++i) {
      const double a = (from + (to - from) * i / steps) * M_PI / 180;
      half.push_back(QPointF(cx + radius * std::cos(a), cy - radius * std::sin(a)));
    }
  };
  half.push_back(QPointF(middle, r.top()));
  if (leading) {
    corner(r.left() + radius, r.top() + radius, 90, 180);
    corner(r.left() + radius, r.bottom() - radius, 180, 270);
  } else {
    corner(r.right() - radius, r.top() + radius, 90, 0);
    corner(r.right() - radius, r.bottom() - radius, 0, -90);
  }
  half.push_back(QPointF(middle, r.bottom()));
  if (reversed) std::reverse(half.begin(), half.end());
  points.append(half.constData(), half.size());
}

// A rounded rectangle (sides already on device pixels), less the rounded rectangle `inner` when
// there is one. A shape of many spans is drawn as its two halves: the raster engine hands such a
// shape to its threads, which costs more than the drawing, and a half stays under that.
void fillHalves(QPainter& painter, const QRectF& rect, double radius, const QRectF& inner, double innerRadius,
                const QColor& color, double scale) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const bool hollow = inner.width() > 0 && inner.height() > 0;
  // With its sides on pixels a line of the shape is one span (two for a border), and each line
  // through a corner a few more.
  const double spans = std::ceil(rect.height() * scale) * (hollow ? 2 : 1) + 8 * std::ceil(radius * scale);
  const double middle = snapped(rect.center().x(), scale);
  if (!hollow && spans < kThreadedSpans) {
    Outline whole;
    addHalf(whole, rect, radius, middle, true, scale);
    addHalf(whole, rect, radius, middle, false, scale, true);
    painter.drawPolygon(whole.constData(), whole.size());
    return;
  }
  for (const bool leading : {true, false}) {
    Outline half;
    addHalf(half, rect, radius, middle, leading, scale);
    if (hollow) addHalf(half, inner, innerRadius, middle, leading, scale, true);
    painter.drawPolygon(half.constData(), half.size());
  }
}

// The border of width `width` inside the rounded rectangle `rect`.
void strokeRoundedBlock(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color,
                        double scale) {
  fillHalves(painter, rect, radius, rect.adjusted(width, width, -width, -width), std::max(radius - width, 0.0),
             color, scale);
}

// The kinds of shape a picture is kept for, the first entry of its look.
enum class Shape { filled, bordered };

// A colour as two entries of a look, at its full precision.
std::pair<double, double> lookOf(const QColor& color) {
  const quint64 rgba = color.rgba64();
  return {static_cast<double>(rgba >> 32), static_cast<double>(rgba & 0xffffffffu)};
}

}  // namespace

void fillRoundedBlock(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                      ShapePictures* pictures) {
  const double scale = deviceScale(painter);
  const QRectF r = snappedSides(rect, scale);
  const double corner = std::min(radius, std::min(r.width(), r.height()) / 2);
  const auto fill = [&](QPainter& into, const QRectF& at) {
    fillHalves(into, at, corner, {}, 0, color, deviceScale(into));
  };
  if (!pictures) return fill(painter, r);
  const auto [high, low] = lookOf(color);
  pictures->paint(painter, r, {static_cast<double>(Shape::filled), high, low, corner, 0, 0, 0, 0}, fill);
}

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

namespace {

double blockFill(const Block& block) {
  return 1 -
         std::pow(1 - (block.isSelected ? Block::kSelectedFill : Block::kFill), std::max(block.depth, 1.0)) *
             std::pow(1 - kBorderOpacity, std::max(block.borderDepth, 0.0));
}

}  // namespace

std::optional<Block::PlainBar> Block::plainBar(const QRectF& rect, const QRectF& visible) const {
  // A block under a few points (a long recording at a small zoom) is a plain bar: its border and
  // label could not be seen, and thousands of them must paint quickly.
  const QRectF shown = visiblePart(rect, visible);
  if (shown.width() >= kPlainBelow) return std::nullopt;
  return PlainBar{plainRect(shown), Theme::opacity(color, blockFill(*this))};
}

void Block::paint(QPainter& painter, const QRectF& full, const QRectF& visible,
                  ShapePictures* pictures) const {
  if (const auto bar = plainBar(full, visible)) {
    painter.fillRect(bar->rect, bar->color);
    return;
  }
  const QRectF shown = visiblePart(full, visible);
  const double fill = blockFill(*this);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = deviceScale(painter);
  const QRectF rect = snappedSides(shown, scale);
  const double border = isSelected ? kSelectedBorder : kBorderWidth;
  const double radius = std::min(kRadius, std::min(rect.width(), rect.height()) / 2);
  const QColor inside = Theme::opacity(color, fill);
  const QColor edge =
      isSelected ? Theme::opacity(Qt::white, kSelectedBorderOpacity) : Theme::opacity(color, kBorderOpacity);
  const auto shape = [&](QPainter& into, const QRectF& at) {
    const double intoScale = deviceScale(into);
    fillHalves(into, at, radius, {}, 0, inside, intoScale);
    strokeRoundedBlock(into, at, radius, border, edge, intoScale);
  };
  if (pictures) {
    const auto [insideHigh, insideLow] = lookOf(inside);
    const auto [edgeHigh, edgeLow] = lookOf(edge);
    pictures->paint(
        painter, rect,
        {static_cast<double>(Shape::bordered), insideHigh, insideLow, edgeHigh, edgeLow, radius, border, 0},
        shape);
  } else {
    shape(painter, rect);
  }
  const double padding = std::max(kLabelPadding, labelInset + 2);
  if (label && full.width() > 2 * padding + kLeastLabelWidth && shown.right() > full.left() + padding) {
    static const QFont font = Theme::systemFont(kLabelPoints, QFont::DemiBold);
    static const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Laid out against the whole block, never the painted part: a strip repainted under the
    // playhead must draw the same letters as the rest of the label around it.
    const QRectF text = full.adjusted(padding, 0, -padding, 0);
    const QString shownText = fittedLabel(metrics, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText);
  }
  painter.restore();
}

QString Block::fittedLabel(const QFontMetricsF& metrics, double width) const {
  if (!label) return {};
  const QString& whole = shortLabel && metrics.horizontalAdvance(*label) > width ? *shortLabel : *label;
  return metrics.elidedText(whole, Qt::ElideRight, width);
}

QRect PlayheadLine::strip(double x, int height) {
  const int left = static_cast<int>(std::floor(x - kKnob / 2 - 1));
  return QRect(left, 0, static_cast<int>(kKnob) + 3, height);
}

void PlayheadLine::paint(QPainter& painter, double x, double height, double knobTop) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::accent);
  painter.drawRect(QRectF(x - kWidth / 2, 0, kWidth, height));
  painter.drawEllipse(QRectF(x - kKnob / 2, knobTop, kKnob, kKnob));
  painter.restore();
}

}  // namespace vx
