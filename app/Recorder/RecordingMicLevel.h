#pragma once
// The recording row's microphone level: the microphone's symbol over the bar's level meter, so that
// a person sees while recording that the microphone hears them.

#include <QWidget>

namespace vx {

class MicMeter;

class RecordingMicLevel final : public QWidget {
 public:
  static constexpr double kSymbolPoints = 12;

  explicit RecordingMicLevel(int height, QWidget* parent = nullptr);

  void setLevel(double level);
  MicMeter* meter() const { return meter_; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  MicMeter* meter_;
};

}  // namespace vx
