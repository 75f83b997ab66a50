#include "app/DesignSystem/GestureSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

GestureSlider::GestureSlider(double minimum, double maximum, ContinuousEditing editing, QWidget* parent)
    : QWidget(parent),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)),
      value_(minimum_),
      editing_(std::move(editing)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  FocusRing::follow(this);
}

GestureSlider::~GestureSlider() { closeGesture(); }

void GestureSlider::setValue(double value) {
  value = std::clamp(value, minimum_, maximum_);
  if (value == value_) return;
  value_ = value;
  update();
}

double GestureSlider::valueAt(double x) const {
  const double travel = width() - kKnob;
  if (travel <= 0 || maximum_ == minimum_) return minimum_;
  const double fraction = std::clamp((x - kKnob / 2) / travel, 0.0, 1.0);
  return minimum_ + (maximum_ - minimum_) * fraction;
}

QSize GestureSlider::sizeHint() const { return {120, static_cast<int>(kKnob) + 4}; }

void GestureSlider::openGesture() {
  if (gestureOpen_) return;
  gestureOpen_ = true;
  if (editing_.begin) editing_.begin();
}

void GestureSlider::closeGesture() {
  if (!gestureOpen_) return;
  gestureOpen_ = false;
  if (editing_.end) editing_.end();
}

void GestureSlider::userSet(double value) {
  value = std::clamp(value, minimum_, maximum_);
  if (value == value_) return;
  value_ = value;
  update();
  if (changed_) changed_(value_);
}

double GestureSlider::knobCentre() const {
  const double fraction = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
  return kKnob / 2 + std::max(0.0, width() - kKnob) * fraction;
}

void GestureSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  openGesture();
  const double x = event->position().x();
  if (std::abs(x - knobCentre()) <= kKnob / 2) {
    // On the knob: it is taken where it was hit, and the value stays until the pointer moves.
    grabOffset_ = x - knobCentre();
  } else {
    // On the groove: the knob jumps there, inside the same gesture as the drag that may follow.
    grabOffset_ = 0;
    userSet(valueAt(x));
  }
  event->accept();
}

void GestureSlider::mouseMoveEvent(QMouseEvent* event) {
  if (gestureOpen_ && (event->buttons() & Qt::LeftButton))
    userSet(valueAt(event->position().x() - grabOffset_));
  event->accept();
}

void GestureSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  closeGesture();
  event->accept();
}

void GestureSlider::keyPressEvent(QKeyEvent* event) {
  const double step = (maximum_ - minimum_) / kKeySteps;
  double target = value_;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      target -= step;
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      target += step;
      break;
    case Qt::Key_Home:
      target = minimum_;
      break;
    case Qt::Key_End:
      target = maximum_;
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  stepTo(target);
}

void GestureSlider::stepTo(double target) {
  // Each key press or wheel notch is a gesture of its own, unless a drag is open already.
  const bool own = !gestureOpen_;
  if (own) openGesture();
  userSet(target);
  if (own) closeGesture();
}

void GestureSlider::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  if (!hasFocus() || notches == 0) return event->ignore();
  stepTo(value_ + notches * (maximum_ - minimum_) / kKeySteps);
  event->accept();
}

void GestureSlider::hideEvent(QHideEvent* event) {
  closeGesture();
  QWidget::hideEvent(event);
}

void GestureSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) closeGesture();
  QWidget::changeEvent(event);
}

bool GestureSlider::event(QEvent* event) {
  // A popup or another window that takes the mouse away means the release will never come.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) closeGesture();
  return QWidget::event(event);
}

void GestureSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double cy = height() / 2.0;
  const double left = kKnob / 2, right = width() - kKnob / 2;
  const double knobX = knobCentre();
  const QRectF groove(left, cy - kGroove / 2, std::max(0.0, right - left), kGroove);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isEnabled() ? Theme::surfaceActive : Theme::surfaceRaised);
  painter.drawRoundedRect(groove, kGroove / 2, kGroove / 2);
  painter.setBrush(isEnabled() ? Theme::accent : Theme::textDisabled);
  painter.drawRoundedRect(QRectF(left, groove.top(), knobX - left, kGroove), kGroove / 2, kGroove / 2);
  painter.setBrush(isEnabled() ? Theme::text : Theme::textDisabled);
  painter.drawEllipse(QPointF(knobX, cy), kKnob / 2, kKnob / 2);
  // The ring sits just outside the knob, where the arrow keys move it.
  if (FocusRing::shows(*this)) {
    const double ring = kKnob / 2 + kRingGap;
    FocusRing::paint(painter, QRectF(knobX - ring, cy - ring, 2 * ring, 2 * ring), ring);
  }
}

}  // namespace vx
