#include "app/DesignSystem/SwatchGrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SwatchGrid::SwatchGrid(ChoiceModel choices, int columns, Preview preview, QWidget* parent)
    : QWidget(parent),
      choices_(std::move(choices)),
      columns_(std::max(1, columns)),
      preview_(std::move(preview)),
      change_(this, Theme::Motion::select(), 1, [this] { update(); }) {
  shown_ = choices_.selected();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);
}

std::vector<QRectF> SwatchGrid::cellRects(double width, std::size_t count, int columns) {
  columns = std::max(1, columns);
  const double column = std::max(kMinimumColumn, (width - kSpacing * (columns - 1)) / columns);
  const double height = column / kAspect;
  const double used = column * columns + kSpacing * (columns - 1);
  const double left = std::max(0.0, (width - used) / 2);
  std::vector<QRectF> rects;
  rects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = static_cast<double>(i / static_cast<std::size_t>(columns));
    const auto col = static_cast<double>(i % static_cast<std::size_t>(columns));
    rects.emplace_back(left + col * (column + kSpacing), row * (height + kSpacing), column, height);
  }
  return rects;
}

double SwatchGrid::heightFor(double width, std::size_t count, int columns) {
  if (count == 0) return 0;
  const auto rects = cellRects(width, count, columns);
  return rects.back().bottom();
}

SwatchGrid::Border SwatchGrid::border(bool selected) {
  return selected ? Border{2, Theme::accent} : Border{1, Theme::stroke};
}

int SwatchGrid::heightForWidth(int width) const {
  return static_cast<int>(
      std::ceil(heightFor(width, static_cast<std::size_t>(choices_.labels.size()), columns_)));
}

QSize SwatchGrid::sizeHint() const {
  const int width = 260;
  return {width, heightForWidth(width)};
}

std::optional<std::size_t> SwatchGrid::indexAt(const QPointF& point) const {
  const auto rects = cellRects(width(), static_cast<std::size_t>(choices_.labels.size()), columns_);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].contains(point)) return i;
  }
  return std::nullopt;
}

QString SwatchGrid::toolTipAt(const QPointF& point) const {
  const auto index = indexAt(point);
  return index ? choices_.labels[static_cast<qsizetype>(*index)] : QString();
}

void SwatchGrid::sync() {
  const auto now = choices_.selected();
  if (now == shown_) return;
  previous_ = shown_;
  shown_ = now;
  change_.jumpTo(0);
  change_.animateTo(1);
}

void SwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    if (const auto index = indexAt(event->position())) {
      choices_.choose(*index);
      sync();
    }
  }
  QWidget::mouseReleaseEvent(event);
}

bool SwatchGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
    }
    return true;
  }
  return QWidget::event(event);
}

void SwatchGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto rects = cellRects(width(), static_cast<std::size_t>(choices_.labels.size()), columns_);
  const double t = std::clamp(change_.value(), 0.0, 1.0);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const QRectF& cell = rects[i];
    // Only the swatches in the damaged area are drawn, so a long grid builds what is visible.
    if (!event->rect().intersects(cell.toAlignedRect())) continue;
    painter.save();
    painter.setClipPath(ContinuousCorners::path(cell, kRadius));
    if (preview_) preview_(painter, cell, i);
    painter.restore();
    double on = 0;
    if (shown_ == i)
      on = t;
    else if (previous_ == i)
      on = 1 - t;
    const Border off = border(false);
    const Border sel = border(true);
    paintInnerBorder(painter, cell, kRadius, off.width + (sel.width - off.width) * on,
                     Theme::mix(off.color, sel.color, on));
  }
}

}  // namespace vx
