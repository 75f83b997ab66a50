#include "app/Recorder/DisplayPicker.h"

#include <QPainter>

#include "app/DesignSystem/Theme.h"
#include "app/Recorder/PickerPainting.h"
#include "app/Recorder/StartCard.h"

namespace vx {

namespace {
constexpr double kDisplayBorderWidth = 4;
}  // namespace

DisplayPicker::DisplayPicker(ScreenInfo screen, PickingActions actions, QWidget* parent)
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

void DisplayPicker::setState(const PickingState& state) {
  state_ = state;
  DisplayPickerView next = DisplayPicking::view(state, screen_);
  if (painted_ && next == view_) return;
  // The fill of the whole screen changes with the hover.
  if (!painted_ || next.hovered != view_.hovered) update();
  painted_ = true;
  view_ = std::move(next);
  if (view_.card) {
    card_->setContent(*view_.card);
    card_->centreOn(QPointF(screen_.frame.width / 2, screen_.frame.height / 2));
    card_->show();
  } else {
    card_->hide();
  }
}

void DisplayPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds(rect());
  painter.fillRect(bounds, view_.hovered ? Theme::opacity(Theme::accent, 0.08) : PickerPainting::dimColor());
  if (view_.hovered) {
    painter.setPen(QPen(Theme::accent, kDisplayBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds.adjusted(kDisplayBorderWidth / 2, kDisplayBorderWidth / 2,
                                     -kDisplayBorderWidth / 2, -kDisplayBorderWidth / 2));
  }
  if (view_.hint) PickerPainting::Hint{QString::fromStdString(*view_.hint)}.paint(painter, bounds);
}

void DisplayPicker::mouseMoveEvent(QMouseEvent*) { DisplayPicking::pointerInside(state_, screen_, actions_); }

void DisplayPicker::enterEvent(QEnterEvent*) { DisplayPicking::pointerInside(state_, screen_, actions_); }

}  // namespace vx
