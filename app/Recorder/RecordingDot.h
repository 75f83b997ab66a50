#pragma once
// The recorder bar's recording dot: red, pulsing between full and 35 % opacity while recording,
// solid amber while paused; the paused look blends the one into the other.

#include <QVariantAnimation>
#include <QWidget>

namespace vx {

class RecordingDot final : public QWidget {
 public:
  // One pulse, from full to faint and back.
  static constexpr int kPulseMs = 1600;
  static constexpr double kFaintest = 0.35;

  RecordingDot(int side, bool pulses, QWidget* parent = nullptr);

  // 0 for the recording look, 1 for the paused one.
  void setPausedLook(double look);
  double opacity() const;
  bool pulses() const { return pulse_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation pulse_;
  double look_ = 0;
};

}  // namespace vx
