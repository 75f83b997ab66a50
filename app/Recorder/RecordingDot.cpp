#include "app/Recorder/RecordingDot.h"

#include <QPainter>
#include <algorithm>

#include "app/DesignSystem/Theme.h"

namespace vx {

RecordingDot::RecordingDot(int side, bool pulses, QWidget* parent) : QWidget(parent), pulse_(this) {
  setFixedSize(side, side);
  pulse_.setStartValue(1.0);
  pulse_.setKeyValueAt(0.5, kFaintest);
  pulse_.setEndValue(1.0);
  pulse_.setDuration(kPulseMs);
  pulse_.setEasingCurve(QEasingCurve::InOutSine);
  pulse_.setLoopCount(-1);
  connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  if (pulses) pulse_.start();
}

void RecordingDot::setPausedLook(double look) {
  const double clamped = std::clamp(look, 0.0, 1.0);
  if (clamped == look_) return;
  look_ = clamped;
  update();
}

double RecordingDot::opacity() const {
  const double pulse = pulse_.state() == QAbstractAnimation::Running ? pulse_.currentValue().toDouble() : 1.0;
  return pulse + (1 - pulse) * look_;
}

void RecordingDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::opacity(Theme::mix(Theme::recording, Theme::warning, look_), opacity()));
  painter.drawEllipse(QRectF(rect()));
}

}  // namespace vx
