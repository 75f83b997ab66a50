#include "app/Recorder/WindowPicker.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/PickerPainting.h"
#include "app/Recorder/StartCard.h"

namespace vx {

namespace {

constexpr double kWindowBorderWidth = 3;

QRectF windowPickerRect(const RectF& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

WindowPicker::WindowPicker(ScreenInfo screen, PickingActions actions, QWidget* parent)
    : PickerView(parent),
      screen_(std::move(screen)),
      actions_(std::move(actions)),
      card_(new StartCard(this)) {
  setMouseTracking(true);
  card_->hide();
  card_->onStart = [this] {
    if (actions_.startSelected) actions_.startSelected();
  };
}

QRegion WindowPicker::marks(const WindowPickerView& view) const {
  const auto hole = view.hole ? std::optional(windowPickerRect(*view.hole)) : std::nullopt;
  return PickerPainting::marksRegion(hole, 2, QRectF(rect()), view.hint);
}

void WindowPicker::setState(const PickingState& state) {
  state_ = state;
  WindowPickerView next = WindowPicking::view(state, screen_);
  if (painted_ && next == view_) return;
  if (!painted_) {
    update();
  } else {
    update(marks(view_) + marks(next));
  }
  painted_ = true;
  view_ = std::move(next);
  if (view_.card && view_.cardCentre) {
    card_->setContent(*view_.card);
    card_->centreOn(QPointF(view_.cardCentre->x, view_.cardCentre->y));
    card_->show();
  } else {
    card_->hide();
  }
}

void WindowPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const std::optional<QRectF> hole = view_.hole ? std::optional(windowPickerRect(*view_.hole)) : std::nullopt;
  PickerPainting::Cutout{hole}.paint(painter, bounds);
  if (hole) {
    painter.setPen(QPen(Theme::accent, kWindowBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousCorners::borderPath(*hole, PickerPainting::kHoleRadius, kWindowBorderWidth));
  }
  if (view_.hint) PickerPainting::Hint{QString::fromStdString(*view_.hint)}.paint(painter, bounds);
}

void WindowPicker::mouseMoveEvent(QMouseEvent* event) {
  WindowPicking::pointerMoved(screen_, {event->position().x(), event->position().y()}, actions_);
}

void WindowPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  WindowPicking::clicked(screen_, {event->position().x(), event->position().y()}, actions_);
}

void WindowPicker::leaveEvent(QEvent*) {
  // Moving onto the card is no leaving of the overlay.
  if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
  WindowPicking::pointerLeft(actions_);
}

}  // namespace vx
