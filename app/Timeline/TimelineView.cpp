#include "app/Timeline/TimelineView.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/DesignSystem/Theme.h"
#include "app/Timeline/TimelineContent.h"
#include "app/Timeline/TimelineGeometry.h"
#include "app/Timeline/TimelineHeader.h"

namespace vx {

namespace {

constexpr int kScrollBarThickness = 8;

QString cssColor(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// Thin bars in the dark look: a handle of the strong stroke on the canvas, no arrows.
QString scrollBarStyle() {
  return QStringLiteral(
             "QScrollBar { background: %1; border: none; margin: 0; }"
             "QScrollBar:horizontal { height: %3px; } QScrollBar:vertical { width: %3px; }"
             "QScrollBar::handle { background: %2; border-radius: %4px; min-width: 24px; min-height: 24px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
      .arg(cssColor(Theme::canvas), cssColor(Theme::strokeStrong))
      .arg(kScrollBarThickness)
      .arg(kScrollBarThickness / 2);
}

}  // namespace

TimelineView::TimelineView(AppModel& model, EditorPreview& preview, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::canvas);
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  content_ = new TimelineContent(model, preview);
  header_ = new TimelineHeader([this](const TimelineAction& action) { content_->perform(action); },
                               [this](int step) { step > 0 ? zoomIn() : zoomOut(); }, this);
  column->addWidget(header_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_->viewport()->setAutoFillBackground(true);
  scroll_->viewport()->setPalette(palette);
  scroll_->setWidget(content_);
  column->addWidget(scroll_, 1);
  // The lanes follow the visible width, which changes with the area and its scroll bars.
  scroll_->viewport()->installEventFilter(this);
  connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, content_,
          [this](int value) { content_->setLabelLeft(value); });
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, content_,
          [this](int value) { content_->setRulerShift(value); });
  scroll_->horizontalScrollBar()->setStyleSheet(scrollBarStyle());
  scroll_->verticalScrollBar()->setStyleSheet(scrollBarStyle());
  content_->onFilledHeightChange = [this] {
    if (onWantedHeightChange) onWantedHeightChange();
  };
}

double TimelineView::wantedHeight() const {
  // At the first zoom the lanes fit the view's width; zoomed in they scroll sideways.
  const double bar = zoomFactor_ > 1 ? kScrollBarThickness : 0;
  return header_->sizeHint().height() + std::ceil(content_->lanes().filledHeight) + bar;
}

bool TimelineView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) layOut();
  return QWidget::eventFilter(watched, event);
}

void TimelineView::zoomIn() { zoomTo(TimelineGeometry::zoomedIn(zoomFactor_)); }

void TimelineView::zoomOut() { zoomTo(TimelineGeometry::zoomedOut(zoomFactor_)); }

void TimelineView::zoomTo(double zoomFactor) {
  // A press past either end of the zoom changes nothing, the scroll included.
  if (zoomFactor == zoomFactor_) return;
  zoomFactor_ = zoomFactor;
  layOut();
  // Zoomed in, the lanes may come to scroll sideways, and their scroll bar takes room below them.
  if (onWantedHeightChange) onWantedHeightChange();
  // The content grows from time 0, which would carry the playhead out of view: it is centred
  // in the lanes instead, as far as the content reaches.
  const double width = scroll_->viewport()->width();
  const double scroll = content_->lanes().geometry.scrollCentring(content_->playheadX(), width);
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(scroll)));
}

void TimelineView::layOut() { content_->setArea(scroll_->viewport()->width(), zoomFactor_); }

void TimelineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void TimelineView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layOut();
}

}  // namespace vx
