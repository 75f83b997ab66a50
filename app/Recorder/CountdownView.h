#pragma once
// The countdown's number in a dark disc in the middle of the screen, while the capture state
// counts down; nothing otherwise.

#include <QVariantAnimation>
#include <QWidget>
#include <optional>

#include "appmodel/Observable.h"
#include "capture/CaptureState.h"

namespace vx {

class CountdownView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDiscSide = 200;
  static constexpr double kNumberPoints = 120;

  // Follows `captureState` (the model's) while it lives.
  explicit CountdownView(Observable<CaptureState>& captureState, QWidget* parent = nullptr);

  std::optional<int> number() const { return number_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(const CaptureState& state);

  Subscription subscription_;
  std::optional<int> number_;
  // 0 → 1 as a new number rolls in.
  QVariantAnimation roll_;
};

}  // namespace vx
