#include "app/Recorder/MicMeter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/Theme.h"

namespace vx {

MicMeter::MicMeter(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(static_cast<int>(kSlotWidth), static_cast<int>(kHeight));
}

double MicMeter::length(double level) {
  if (!std::isfinite(level)) level = 0;
  return std::max(std::clamp(level, 0.0, 1.0) * kSlotWidth, kHeight);
}

void MicMeter::setLevel(double level) {
  if (level == level_) return;
  level_ = level;
  update();
}

void MicMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::success);
  painter.drawRoundedRect(QRectF(0, 0, length(level_), kHeight), kHeight / 2, kHeight / 2);
}

}  // namespace vx
