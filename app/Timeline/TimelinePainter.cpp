#include "app/Timeline/TimelinePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/ShapePictures.h"
#include "app/Timeline/SubpixelPictures.h"
#include "app/Timeline/TimelineBlocks.h"
#include "app/Timeline/TimelineLabels.h"
#include "core/Util/Timecode.h"

namespace vx::TimelinePainter {

namespace {

constexpr double kGutter = TimelineGeometry::kGutter;
constexpr double kLaneHeight = TimelineGeometry::kLaneHeight;
constexpr double kBlockHeight = LaneModel::kBlockHeight;
constexpr double kSwatchWidth = 3;
constexpr double kSwatchHeight = 12;
constexpr double kLabelInset = 8;
constexpr double kSwatchGap = 5;
constexpr double kLanePoints = 9;
constexpr double kTickPoints = 9;
constexpr double kTickHeight = 5;
constexpr double kAccessorySide = 10;
constexpr double kAccessoryGap = 6;
constexpr double kAccessoryTrailing = 4;
constexpr double kGlyphPoints = 8;
constexpr double kGlyphPadding = 4;
constexpr double kHandleGripWidth = 4;
constexpr double kHandleGripHeight = kLaneHeight - 12;
constexpr double kTrimGripWidth = 2;
constexpr double kTrimGripHeight = kLaneHeight - 14;
constexpr double kSilenceOpacity = 0.7;
// Marks narrower than this cannot show their dashes; they are drawn as a faint bar.
constexpr double kLeastDashedWidth = 8;
constexpr double kMarkerOpacity = 0.85;
constexpr double kDiamond = 8;
constexpr double kDiamondDot = 3;

void paintRuler(QPainter& p, const LaneModel& lanes, const QRect& exposed, double top) {
  const QFont font = Theme::monoFont(kTickPoints, QFont::Normal);
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const double labelHeight = metrics.height();
  // The last label may be moved back from the end into the exposed range.
  const std::vector<double> ticks =
      lanes.geometry.ticks(exposed.left(), exposed.right() + TimelineGeometry::kLeastTickSpacing);
  const bool fractions = TimelineGeometry::tickStep(lanes.geometry.pixelsPerSecond()) < 1;
  double previousEnd = -std::numeric_limits<double>::infinity();
  for (double t : ticks) {
    const double x = lanes.geometry.x(t);
    const QString label = QString::fromStdString(TimelineLabels::tick(t, fractions));
    const double width = metrics.horizontalAdvance(label);
    if (const auto left = lanes.geometry.tickLabelX(t, width, previousEnd)) {
      p.setPen(Theme::textTertiary);
      p.drawText(QPointF(*left, top + metrics.ascent()), label);
      previousEnd = *left + width;
    }
    p.fillRect(QRectF(x, top + labelHeight + 1, 1, kTickHeight), Theme::stroke);
  }
}

void paintLabel(QPainter& p, const LaneRow& row, bool isDirecting, double labelLeft) {
  p.save();
  p.translate(labelLeft, 0);
  // Lanes scrolled under the column are covered, with the spacing between the rows.
  p.fillRect(QRectF(0, row.top - LaneModel::kRowSpacing / 2, kGutter, kLaneHeight + LaneModel::kRowSpacing),
             Theme::canvas);
  const double mid = row.top + kLaneHeight / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::opacity(tintColor(row.tint), row.tintOpacity));
  p.drawRoundedRect(QRectF(kLabelInset, mid - kSwatchHeight / 2, kSwatchWidth, kSwatchHeight), 2, 2);
  const QFont font = Theme::systemFont(kLanePoints, QFont::Medium);
  p.setFont(font);
  p.setPen(Theme::textSecondary);
  const double textX = kLabelInset + kSwatchWidth + kSwatchGap;
  double textRight = kGutter;
  if (row.hasAccessory) {
    textRight = pinButton(row).left() - 2;
    Symbols::paint(p, pinButton(row), QStringLiteral("mappin.and.ellipse"), Theme::accent);
    Symbols::paint(p, directButton(row), QStringLiteral("sparkles"),
                   isDirecting ? Theme::textTertiary : Theme::accent);
  }
  const QString text = QFontMetricsF(font).elidedText(QString::fromStdString(row.label), Qt::ElideRight,
                                                      std::max(textRight - textX, 0.0));
  p.drawText(QRectF(textX, row.top, textRight - textX, kLaneHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
  p.restore();
}

double barOpacity(const LaneItem& bar) { return !bar.isActive ? 0.18 : bar.isSelected ? 0.95 : 0.55; }

struct PlainBar {
  QRect rect;
  QColor color;
};

// The whole-point bar a silence mark or a privacy bar too narrow for its shape is drawn as.
std::optional<PlainBar> plainBar(const LaneItem& item) {
  const QRectF rect(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
  if (item.kind == ItemKind::silence && rect.width() < kLeastDashedWidth)
    return PlainBar{plainRect(rect), Theme::opacity(Theme::warning, kSilenceOpacity * 0.5)};
  if (item.kind == ItemKind::redactionBar && rect.width() < Block::kPlainBelow)
    return PlainBar{plainRect(rect), Theme::opacity(Theme::warning, barOpacity(item))};
  return std::nullopt;
}

// Whether whole points land on whole device pixels: no turn, and whole scales and shifts.
bool landsOnWholePixels(const QTransform& t) {
  const auto whole = [](double v) { return v == std::round(v); };
  return t.type() <= QTransform::TxScale && whole(t.m11()) && whole(t.m22()) && whole(t.dx()) &&
         whole(t.dy());
}

// The lanes' antialiasing. Whole points on whole device pixels need no smoothing, and unsmoothed
// the raster engine fills them straight instead of rasterising each as a shape: the same pixels
// for less. It is turned off for such plain fills and on again only when a shape follows, since
// each turn costs the engine a replay of its clip.
class Smoothing {
 public:
  explicit Smoothing(QPainter& painter)
      : painter_(painter),
        wholePixels_(landsOnWholePixels(painter.deviceTransform())),
        cheapTurns_(!painter.hasClipping()) {}

  void forPlainFill() {
    if (!wholePixels_ || off_ || !painter_.testRenderHint(QPainter::Antialiasing)) return;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    off_ = true;
  }
  // A plain block between shapes, which a turn before and after it is worth only where the
  // painter has no clip of its own to replay.
  void forPlainBlock() {
    if (cheapTurns_) forPlainFill();
  }
  void forShape() {
    if (!off_) return;
    painter_.setRenderHint(QPainter::Antialiasing, true);
    off_ = false;
  }

 private:
  QPainter& painter_;
  bool wholePixels_;
  bool cheapTurns_;
  bool off_ = false;
};

// Plain bars of one colour side by side or over one another, drawn as few fills: each stretch of
// points covered by the same number of bars once, as deep as that many fills.
struct PlainRun {
  std::vector<QRect> bars;
  QColor color;
  int left = 0;
  int right = 0;

  bool joins(const PlainBar& bar) const {
    return !bars.empty() && bar.color == color && bar.rect.top() == bars.front().top() &&
           bar.rect.height() == bars.front().height() && bar.rect.left() <= right &&
           bar.rect.left() + bar.rect.width() >= left;
  }
  void add(const PlainBar& bar) {
    const int end = bar.rect.left() + bar.rect.width();
    if (bars.empty()) {
      color = bar.color;
      left = bar.rect.left();
      right = end;
    }
    left = std::min(left, bar.rect.left());
    right = std::max(right, end);
    bars.push_back(bar.rect);
  }
  void paint(QPainter& p, Smoothing& smoothing) {
    if (bars.empty()) return;
    smoothing.forPlainFill();
    if (bars.size() == 1) p.fillRect(bars.front(), color);
    if (bars.size() > 1) {
      std::vector<int> steps(static_cast<std::size_t>(right - left) + 1, 0);
      for (const QRect& bar : bars) {
        ++steps[static_cast<std::size_t>(bar.left() - left)];
        --steps[static_cast<std::size_t>(bar.left() + bar.width() - left)];
      }
      const QRect& first = bars.front();
      int depth = 0;
      int from = left;
      for (int x = left; x <= right; ++x) {
        const int next = depth + steps[static_cast<std::size_t>(x - left)];
        if (next == depth) continue;
        if (depth > 0) {
          QColor deep = color;
          deep.setAlphaF(static_cast<float>(1 - std::pow(1 - color.alphaF(), depth)));
          p.fillRect(QRect(from, first.top(), x - from, first.height()), deep);
        }
        depth = next;
        from = x;
      }
    }
    bars.clear();
  }
};

void paintHandleGrip(QPainter& p, const QRectF& handle, ShapePictures& pictures) {
  fillRoundedBlock(p,
                   QRectF(handle.center().x() - kHandleGripWidth / 2,
                          handle.center().y() - kHandleGripHeight / 2, kHandleGripWidth, kHandleGripHeight),
                   2, Qt::white, &pictures);
}

// A camera move's marker: its stem, and a diamond turned on its point with a dot in it.
void paintMarker(QPainter& p, const QRectF& rect, bool isActive) {
  const double cx = rect.center().x();
  p.fillRect(QRectF(cx - 1, rect.top(), 2, rect.height()),
             Theme::opacity(Theme::accent, isActive ? 1.0 : kMarkerOpacity));
  // The transform is put back by itself: a painter's restore would replay its clip.
  const QTransform before = p.worldTransform();
  p.translate(cx, rect.top() + 1 + kDiamond / 2);
  p.rotate(45);
  p.fillRect(QRectF(-kDiamond / 2, -kDiamond / 2, kDiamond, kDiamond), Theme::accent);
  p.fillRect(QRectF(-kDiamondDot / 2, -kDiamondDot / 2, kDiamondDot, kDiamondDot), Theme::opacity(Qt::white, 0.9));
  p.setWorldTransform(before);
}

// What a marker's pixels lie within, its turned diamond reaching a little above the stem.
QRectF markerBounds(const QRectF& rect) {
  const double cx = rect.center().x();
  const double cy = rect.top() + 1 + kDiamond / 2;
  const double half = kDiamond * M_SQRT1_2;
  const double top = std::min(rect.top(), cy - half);
  return QRectF(cx - half, top, 2 * half, std::max(rect.bottom(), cy + half) - top);
}

void paintItem(QPainter& p, const LaneRow& row, const LaneItem& item, const TimelineDrags& drags,
               const QRectF& visible, ShapePictures& pictures, SubpixelPictures& placed, Smoothing& smoothing,
               double depth = 1, double borderDepth = 0) {
  const QRectF rect(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
  const QColor tint = tintColor(item.tint);
  switch (item.kind) {
    case ItemKind::trimHandle: {
      smoothing.forShape();
      if (item.isActive) fillRoundedBlock(p, rect, 3, Theme::accent, &pictures);
      fillRoundedBlock(p,
                       QRectF(rect.center().x() - kTrimGripWidth / 2, rect.center().y() - kTrimGripHeight / 2,
                              kTrimGripWidth, kTrimGripHeight),
                       1, Theme::opacity(Qt::white, item.isActive ? 0.9 : 0.45), &pictures);
      return;
    }
    case ItemKind::silence: {
      if (const auto bar = plainBar(item)) {
        smoothing.forPlainFill();
        p.fillRect(bar->rect, bar->color);
        return;
      }
      smoothing.forShape();
      QPen pen(Theme::opacity(Theme::warning, kSilenceOpacity), 1);
      pen.setDashPattern({3, 2});
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      return;
    }
    case ItemKind::cutHandle:
      smoothing.forShape();
      if (item.isActive) p.fillRect(rect, Theme::opacity(Qt::white, 0.9));
      return;
    case ItemKind::marker: {
      smoothing.forShape();
      // A hundred markers move by fractions of a point on every trim: each is the copy of a
      // picture kept for its place within a device pixel, not three rasterised fills.
      const SubpixelPictures::Look look{static_cast<double>(ItemKind::marker), item.isActive ? 1.0 : 0.0, 0, 0};
      placed.paint(p, QPointF(rect.center().x(), rect.top()), markerBounds(rect), look,
                   [&](QPainter& into) { paintMarker(into, rect, item.isActive); });
      return;
    }
    case ItemKind::redactionBar: {
      if (const auto bar = plainBar(item)) {
        smoothing.forPlainFill();
        p.fillRect(bar->rect, bar->color);
        return;
      }
      smoothing.forShape();
      fillRoundedBlock(p, visiblePart(rect, visible), 2, Theme::opacity(Theme::warning, barOpacity(item)),
                       &pictures);
      return;
    }
    default:
      break;
  }
  const bool plain = rect.width() < Block::kPlainBelow && item.opacity == 1;
  const bool handles = item.block >= 0 && row.blocks[static_cast<std::size_t>(item.block)].showsHandles(
                                               item.isSelected, drags);
  Block block{tint, item.label ? std::optional<QString>(QString::fromStdString(*item.label)) : std::nullopt,
              item.isSelected};
  // The label keeps clear of the grips while they show, and of a clip's trim handles.
  block.labelInset = std::max(item.labelInset, handles ? MovableBlock::kHandleWidth : 0.0);
  if (item.shortLabel) block.shortLabel = QString::fromStdString(*item.shortLabel);
  block.depth = depth;
  block.borderDepth = borderDepth;
  if (plain) {
    // In whichever smoothing the lanes are in where a turn would cost more than it saves.
    if (const auto bar = block.plainBar(rect, visible)) {
      smoothing.forPlainBlock();
      p.fillRect(bar->rect, bar->color);
      return;
    }
  }
  smoothing.forShape();
  if (!plain) {
    p.save();
    p.setOpacity(item.opacity);
  }
  block.paint(p, rect, visible, &pictures);
  if (plain) return;
  const double glyph = Symbols::boxFor(kGlyphPoints);
  const QRectF glyphRect(rect.right() - kGlyphPadding - glyph, rect.center().y() - glyph / 2, glyph, glyph);
  if (item.showsMutedGlyph && rect.width() > glyph + kGlyphPadding)
    Symbols::paint(p, glyphRect, QStringLiteral("speaker.slash.fill"), Theme::opacity(Qt::white, 0.9));
  if (item.showsAutomaticMark)
    Symbols::paint(p, glyphRect, QStringLiteral("sparkles"), Theme::opacity(Qt::white, 0.85));
  p.restore();
  if (handles) {
    paintHandleGrip(p, QRectF(rect.left(), rect.top(), MovableBlock::kHandleWidth, kBlockHeight), pictures);
    paintHandleGrip(p,
                    QRectF(rect.right() - MovableBlock::kHandleWidth, rect.top(), MovableBlock::kHandleWidth,
                           kBlockHeight),
                    pictures);
  }
}

// Blocks of one look that each begin under the ones before them (the least width of a short
// item at a small zoom, or items closer than a point) hide each other's borders and labels: they
// are drawn as one block over all of them, its fill as deep as their overlap made it. A lane's
// items keep the document's order, which need not be time order: a block that begins before the
// run is not under it.
struct Run {
  const LaneItem* first = nullptr;
  double right = 0;
  double covered = 0;  // the blocks' widths added up
  int count = 0;

  static bool mayJoin(const LaneRow& row, const LaneItem& item, const TimelineDrags& drags) {
    if (!LaneModels::drawnAsBlock(item.kind) || item.isSelected || item.showsMutedGlyph || item.showsAutomaticMark) return false;
    return item.block < 0 || !row.blocks[static_cast<std::size_t>(item.block)].showsHandles(false, drags);
  }
  bool joins(const LaneItem& item) const {
    return first && item.kind == first->kind && item.tint == first->tint && item.opacity == first->opacity &&
           item.rect.y == first->rect.y && item.rect.height == first->rect.height &&
           item.rect.x >= first->rect.x && item.rect.x < right;
  }
  void start(const LaneItem& item) {
    first = &item;
    right = item.rect.right();
    covered = item.rect.width;
    count = 1;
  }
  void add(const LaneItem& item) {
    right = std::max(right, item.rect.right());
    covered += item.rect.width;
    ++count;
  }
  void paint(QPainter& p, const LaneRow& row, const TimelineDrags& drags, const QRectF& visible,
             ShapePictures& pictures, SubpixelPictures& placed, Smoothing& smoothing) {
    if (!first) return;
    if (count == 1) {
      paintItem(p, row, *first, drags, visible, pictures, placed, smoothing);
    } else {
      LaneItem merged = *first;
      merged.rect.width = right - first->rect.x;
      merged.label.reset();
      merged.block = -1;
      // The blocks' own borders, less the run's two, lay over their fills.
      const double borders = std::max(0.0, 2.0 * (count - 1) * Block::kBorderWidth / merged.rect.width);
      paintItem(p, row, merged, drags, visible, pictures, placed, smoothing, covered / merged.rect.width,
                borders);
    }
    first = nullptr;
  }
};

}  // namespace

QRectF directButton(const LaneRow& row, double labelLeft) {
  const double side = kAccessorySide;
  return QRectF(labelLeft + kGutter - kAccessoryTrailing - side, row.top + (kLaneHeight - side) / 2, side, side);
}

QRectF pinButton(const LaneRow& row, double labelLeft) {
  const QRectF direct = directButton(row, labelLeft);
  return direct.translated(-(direct.width() + kAccessoryGap), 0);
}

double rulerBandHeight(const LaneModel& lanes) {
  return lanes.rulerTop + LaneModel::kRulerHeight + LaneModel::kRowSpacing / 2;
}

void paint(QPainter& p, const LaneModel& lanes, const TimelineDrags& drags, const QRect& exposed, double playheadX,
           double labelLeft, double rulerShift, SubpixelPictures* kept) {
  p.fillRect(exposed, Theme::canvas);
  p.setRenderHint(QPainter::Antialiasing);
  ShapePictures pictures;
  SubpixelPictures forThisPaint;
  SubpixelPictures& placed = kept ? *kept : forThisPaint;
  const QRectF area(exposed);
  const double lanesLeft = labelLeft + kGutter;
  // The lanes keep out of the label column. A clip only where the area reaches into it: every
  // turn of the antialiasing replays the painter's clip.
  const bool besideLabels = area.left() < lanesLeft;
  const QRectF lanesArea(lanesLeft, area.top(), area.right() - lanesLeft + 1, area.height());
  if (area.right() >= lanesLeft) {
    p.save();
    if (besideLabels) p.setClipRect(lanesArea, Qt::IntersectClip);
    Smoothing smoothing(p);
    for (const LaneRow& row : lanes.rows) {
      if (row.top > area.bottom() || row.top + kLaneHeight < area.top()) continue;
      Run run;
      PlainRun plain;
      for (const LaneItem& item : row.items) {
        if (item.rect.right() < area.left() - 1 || item.rect.x > area.right() + 1) continue;
        if (const auto bar = plainBar(item)) {
          run.paint(p, row, drags, area, pictures, placed, smoothing);
          if (!plain.joins(*bar)) plain.paint(p, smoothing);
          plain.add(*bar);
          continue;
        }
        plain.paint(p, smoothing);
        if (!Run::mayJoin(row, item, drags)) {
          run.paint(p, row, drags, area, pictures, placed, smoothing);
          paintItem(p, row, item, drags, area, pictures, placed, smoothing);
        } else if (run.joins(item)) {
          run.add(item);
        } else {
          run.paint(p, row, drags, area, pictures, placed, smoothing);
          run.start(item);
        }
      }
      run.paint(p, row, drags, area, pictures, placed, smoothing);
      plain.paint(p, smoothing);
    }
    p.restore();
  }
  if (area.left() < lanesLeft && area.right() >= labelLeft) {
    for (const LaneRow& row : lanes.rows) {
      if (row.top > area.bottom() || row.top + kLaneHeight < area.top()) continue;
      paintLabel(p, row, lanes.isDirecting, labelLeft);
    }
  }
  // The ruler stays at the top of the view while the lanes scroll under it, and the playhead's knob with it.
  const double band = rulerBandHeight(lanes);
  const bool exposesRuler = area.top() < rulerShift + band;
  if (exposesRuler) {
    p.fillRect(QRectF(area.left(), rulerShift, area.width(), band), Theme::canvas);
    if (rulerShift > 0) p.fillRect(QRectF(area.left(), rulerShift + band - 1, area.width(), 1), Theme::stroke);
  }
  if (area.right() >= lanesLeft) {
    p.save();
    if (besideLabels) p.setClipRect(lanesArea, Qt::IntersectClip);
    if (exposesRuler) paintRuler(p, lanes, exposed, lanes.rulerTop + rulerShift);
    if (playheadX >= area.left() - PlayheadLine::kKnob && playheadX <= area.right() + PlayheadLine::kKnob)
      PlayheadLine::paint(p, playheadX, lanes.height, rulerShift);
    p.restore();
  }
}

}  // namespace vx::TimelinePainter
