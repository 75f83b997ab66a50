#include "app/Recorder/AreaPicker.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/Theme.h"
#include "app/Recorder/AspectBar.h"
#include "app/Recorder/PickerPainting.h"
#include "app/Recorder/StartCard.h"

namespace vx {

namespace {

constexpr double kDashWidth = 1.5;
constexpr double kHandleBorder = 2;

QRectF areaPickerRect(const RectF& r) { return {r.x, r.y, r.width, r.height}; }
PointF areaPickerPoint(QPointF p) { return {p.x(), p.y()}; }

}  // namespace

AreaPicker::AreaPicker(ScreenInfo screen, PickingActions actions, QWidget* parent)
    : PickerView(parent),
      screen_(std::move(screen)),
      actions_(std::move(actions)),
      card_(new StartCard(this)),
      readout_(new SizeReadout(this)),
      bar_(new AspectBar(this)) {
  setMouseTracking(true);
  card_->hide();
  readout_->hide();
  bar_->hide();
  card_->onStart = [this] {
    if (actions_.startSelected) actions_.startSelected();
  };
  bar_->onChoose = [this](AspectLock lock) {
    if (actions_.setAspectLock) actions_.setAspectLock(lock);
  };
  bar_->onFillScreen = [this] {
    if (actions_.setSelection) actions_.setSelection(AspectBarRules::fillScreen(screen_, state_.aspectLock));
  };
}

QRegion AreaPicker::marks(const AreaPickerView& view) const {
  // The handles stand half their side outside the area.
  const double margin = AreaPicking::kHandleSide / 2 + 2;
  const auto area = view.area ? std::optional(areaPickerRect(view.area->standardized())) : std::nullopt;
  return PickerPainting::marksRegion(area, margin, QRectF(rect()), view.hint);
}

void AreaPicker::setState(const PickingState& state) {
  state_ = state;
  refresh();
}

void AreaPicker::refresh() {
  AreaPickerView next = AreaPicking::view(state_, screen_, drag_.has_value());
  if (painted_ && next == view_) return;
  if (!painted_) {
    update();
  } else {
    update(marks(view_) + marks(next));
  }
  painted_ = true;
  view_ = std::move(next);
  if (view_.area && view_.readoutCentre) {
    readout_->setText(SizeReadoutRules::text(*view_.area, state_.aspectLock, screen_.scale));
    readout_->centreOn(QPointF(view_.readoutCentre->x, view_.readoutCentre->y));
    readout_->show();
  } else {
    readout_->hide();
  }
  if (view_.card && view_.cardCentre) {
    card_->setContent(*view_.card);
    card_->centreOn(QPointF(view_.cardCentre->x, view_.cardCentre->y));
    card_->show();
  } else {
    card_->hide();
  }
  bar_->setLock(state_.aspectLock);
  bar_->setVisible(view_.showsBar);
  if (view_.showsBar) bar_->centreOn(QPointF(view_.barCentre.x, view_.barCentre.y));
}

void AreaPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const std::optional<QRectF> hole =
      view_.area ? std::optional(areaPickerRect(view_.area->standardized())) : std::nullopt;
  PickerPainting::Cutout{hole}.paint(painter, bounds);
  if (hole) {
    QPen dashed(Qt::white, kDashWidth);
    dashed.setDashPattern({6 / kDashWidth, 4 / kDashWidth});
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(hole->adjusted(kDashWidth / 2, kDashWidth / 2, -kDashWidth / 2, -kDashWidth / 2));
    painter.setPen(QPen(Theme::accent, kHandleBorder));
    painter.setBrush(Qt::white);
    const double side = AreaPicking::kHandleSide - kHandleBorder;
    for (const ResizeHandle handle : allResizeHandles) {
      const PointF a = AreaPicking::anchor(*view_.area, handle);
      painter.drawEllipse(QRectF(a.x - side / 2, a.y - side / 2, side, side));
    }
  }
  if (view_.hint) PickerPainting::Hint{QString::fromStdString(*view_.hint)}.paint(painter, bounds);
}

void AreaPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = event->position();
  drag_ = AreaPicking::kind(state_, screen_, areaPickerPoint(pressAt_));
  AreaPicking::gestureChanged(*drag_, areaPickerPoint(pressAt_), {0, 0}, state_, screen_, actions_);
  refresh();
}

void AreaPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_) {
    AreaPicking::pointerInside(state_, screen_, actions_);
    return;
  }
  const QPointF at = event->position();
  AreaPicking::gestureChanged(*drag_, areaPickerPoint(at), {at.x() - pressAt_.x(), at.y() - pressAt_.y()},
                              state_, screen_, actions_);
}

void AreaPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_) return;
  drag_.reset();
  AreaPicking::gestureEnded(state_, screen_, actions_);
  refresh();
}

void AreaPicker::enterEvent(QEnterEvent*) { AreaPicking::pointerInside(state_, screen_, actions_); }

}  // namespace vx
