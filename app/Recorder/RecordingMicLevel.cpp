#include "app/Recorder/RecordingMicLevel.h"

#include <QHelpEvent>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/MicMeter.h"
#include "app/Recorder/BarToolTip.h"
#include "app/Recorder/RecorderBarState.h"

namespace vx {

namespace {

// Between the symbol and the meter under it.
constexpr int kMeterGap = 4;

}  // namespace

RecordingMicLevel::RecordingMicLevel(int height, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(height);
  const QString help = QString::fromUtf8(RecorderBarState::kMicLevelHelp);
  setToolTip(plainToolTip(help));
  setAccessibleName(help);
  meter_ = new MicMeter(this);
}

void RecordingMicLevel::setLevel(double level) { meter_->setLevel(level); }

QSize RecordingMicLevel::sizeHint() const {
  return {static_cast<int>(MicMeter::kSlotWidth), height()};
}

void RecordingMicLevel::resizeEvent(QResizeEvent*) {
  const double side = Symbols::boxFor(kSymbolPoints);
  const double top = (height() - side - kMeterGap - MicMeter::kHeight) / 2;
  meter_->move(0, static_cast<int>(std::lround(top + side + kMeterGap)));
}

void RecordingMicLevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = Symbols::boxFor(kSymbolPoints);
  const double top = (height() - side - kMeterGap - MicMeter::kHeight) / 2;
  Symbols::paint(painter, QRectF((width() - side) / 2, top, side, side), QStringLiteral("mic.fill"),
                 Theme::textSecondary);
}

bool RecordingMicLevel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return BarToolTip::show(this, static_cast<QHelpEvent*>(event));
  return QWidget::event(event);
}

}  // namespace vx
