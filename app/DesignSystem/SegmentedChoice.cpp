#include "app/DesignSystem/SegmentedChoice.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {
QRectF lerpRect(const QRectF& a, const QRectF& b, double t) {
  auto l = [t](double x, double y) { return x + (y - x) * t; };
  return {l(a.x(), b.x()), l(a.y(), b.y()), l(a.width(), b.width()), l(a.height(), b.height())};
}
}  // namespace

SegmentedChoice::SegmentedChoice(ChoiceModel choices, QWidget* parent)
    : QWidget(parent),
      choices_(std::move(choices)),
      slide_(this, Theme::Motion::select(), 1, [this] { update(); }) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(kSegmentHeight + 2 * kPadding));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::follow(this);
  shown_ = choices_.selected();
}

std::vector<QRectF> SegmentedChoice::segmentRects(double width, std::size_t count) {
  std::vector<QRectF> rects;
  if (count == 0) return rects;
  const double inner = std::max(0.0, width - 2 * kPadding);
  const double share = inner / static_cast<double>(count);
  for (std::size_t i = 0; i < count; ++i) {
    rects.emplace_back(kPadding + share * static_cast<double>(i), kPadding, share, kSegmentHeight);
  }
  return rects;
}

QColor SegmentedChoice::labelColor(bool selected) { return selected ? Theme::text : Theme::textSecondary; }

std::optional<QRectF> SegmentedChoice::highlightRect() const {
  if (!shown_) return std::nullopt;
  return lerpRect(from_, to_, slide_.value());
}

QSize SegmentedChoice::sizeHint() const {
  const QFontMetricsF fm(Theme::systemFont(kPoints, QFont::DemiBold));
  double widest = 0;
  for (const QString& label : choices_.labels) widest = std::max(widest, fm.horizontalAdvance(label));
  const double width =
      (widest + 16) * static_cast<double>(std::max<qsizetype>(1, choices_.labels.size())) + 2 * kPadding;
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kSegmentHeight + 2 * kPadding)};
}

void SegmentedChoice::moveHighlight(bool animated) {
  const auto rects = segmentRects(width(), static_cast<std::size_t>(choices_.labels.size()));
  const auto previous = shown_;
  shown_ = choices_.selected();
  if (!shown_ || *shown_ >= rects.size()) {
    shown_.reset();
    update();
    return;
  }
  const QRectF target = rects[*shown_];
  if (animated && previous) {
    // From wherever the highlight is now, so a click during a slide does not jump.
    from_ = highlightRect().value_or(target);
    to_ = target;
    slide_.jumpTo(0);
    slide_.animateTo(1);
  } else {
    from_ = to_ = target;
    slide_.jumpTo(1);
  }
  update();
}

void SegmentedChoice::sync() { moveHighlight(false); }

void SegmentedChoice::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  moveHighlight(false);
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const auto rects = segmentRects(width(), static_cast<std::size_t>(choices_.labels.size()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // The whole segment takes the click, the padding around the text included.
      if (rects[i].adjusted(0, -kPadding, 0, kPadding).contains(event->position())) {
        choices_.choose(i);
        moveHighlight(true);
        break;
      }
    }
  }
  QWidget::mouseReleaseEvent(event);
}

void SegmentedChoice::keyPressEvent(QKeyEvent* event) {
  const auto count = static_cast<std::size_t>(choices_.labels.size());
  const int by = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
  if (by == 0 || count == 0) return QWidget::keyPressEvent(event);
  const auto selected = choices_.selected();
  // Without a selection the first arrow picks the segment at that end.
  const std::size_t target = !selected ? (by > 0 ? 0 : count - 1)
                             : by < 0  ? (*selected == 0 ? 0 : *selected - 1)
                                       : std::min(*selected + 1, count - 1);
  if (selected != target) {
    choices_.choose(target);
    moveHighlight(true);
  }
  event->accept();
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPanelSurface(painter, QRectF(rect()), kRadius, Theme::canvas);
  if (const auto highlight = highlightRect()) {
    painter.fillPath(ContinuousCorners::path(*highlight, kHighlightRadius), highlightFill());
  }
  const auto rects = segmentRects(width(), static_cast<std::size_t>(choices_.labels.size()));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const bool selected = shown_ == i;
    painter.setFont(Theme::systemFont(kPoints, selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(labelColor(selected));
    painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine,
                     choices_.labels[static_cast<qsizetype>(i)]);
  }
  if (FocusRing::shows(*this)) FocusRing::paint(painter, QRectF(rect()), kRadius);
}

}  // namespace vx
