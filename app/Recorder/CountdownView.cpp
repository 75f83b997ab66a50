#include "app/Recorder/CountdownView.h"

#include <QPainter>
#include <QPainterPath>

#include "app/DesignSystem/Theme.h"
#include "app/Recorder/RecordingPanelsState.h"

namespace vx {

namespace {
// The spring each number rolls in with: about half a second to settle.
constexpr int kRollMs = 500;
// How far a new number starts below its place, in points.
constexpr double kRollDistance = 36;
}  // namespace

CountdownView::CountdownView(Observable<CaptureState>& captureState, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  roll_.setStartValue(0.0);
  roll_.setEndValue(1.0);
  roll_.setDuration(kRollMs);
  roll_.setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
  connect(&roll_, &QVariantAnimation::valueChanged, this,
          [this] { update(rect().center().x() - 100, rect().center().y() - 100, 200, 200); });
  show(*captureState);
  subscription_ = captureState.subscribe([this](const CaptureState& state) { show(state); });
}

void CountdownView::show(const CaptureState& state) {
  const auto next = RecordingPanels::countdownNumber(state);
  if (next == number_) return;
  const bool rolls = next && number_;
  number_ = next;
  roll_.stop();
  if (rolls) roll_.start();
  update();
}

void CountdownView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!number_) return;
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(QPointF(width() / 2.0 - kDiscSide / 2, height() / 2.0 - kDiscSide / 2),
                    QSizeF(kDiscSide, kDiscSide));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::rgb(0, 0, 0, 0.55));
  painter.drawEllipse(disc);
  const double progress =
      roll_.state() == QAbstractAnimation::Running ? roll_.currentValue().toDouble() : 1.0;
  painter.setClipPath([&] {
    QPainterPath p;
    p.addEllipse(disc);
    return p;
  }());
  painter.setOpacity(std::clamp(progress, 0.0, 1.0));
  painter.setFont(Theme::systemFont(kNumberPoints, QFont::Light));
  painter.setPen(Qt::white);
  painter.drawText(disc.translated(0, (1 - progress) * kRollDistance), Qt::AlignCenter,
                   QString::number(*number_));
}

}  // namespace vx
