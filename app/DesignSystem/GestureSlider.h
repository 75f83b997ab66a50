#pragma once
// The slider of the inspector rows: a continuous value over a closed range, in a small groove
// tinted with the accent. A press on the knob takes it without changing the value; a press on the
// groove moves the knob there. Every press opens one continuous gesture and its release closes it, so
// the edits of a whole drag (or of a click on the groove) become one undo step. A gesture never
// stays open: hiding, disabling or destroying the slider mid-drag closes it.

#include <QWidget>
#include <functional>

namespace vx {

// The two calls that bracket a gesture (the application model's beginContinuousEdit and
// endContinuousEdit).
struct ContinuousEditing {
  std::function<void()> begin;
  std::function<void()> end;
};

class GestureSlider : public QWidget {
 public:
  GestureSlider(double minimum, double maximum, ContinuousEditing editing, QWidget* parent = nullptr);
  ~GestureSlider() override;

  static constexpr double kKnob = 12;
  static constexpr double kGroove = 3;
  static constexpr int kKeySteps = 100;
  // How far the keyboard's focus ring stands outside the knob.
  static constexpr double kRingGap = 2;

  double value() const { return value_; }
  // Shows `value` (limited to the range) without reporting it.
  void setValue(double value);
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  bool isGestureOpen() const { return gestureOpen_; }
  // Called with each new value the user sets.
  void onValueChanged(std::function<void(double)> changed) { changed_ = std::move(changed); }

  // The value under horizontal position `x`, and where the knob's centre is now.
  double valueAt(double x) const;
  double knobCentre() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Only once the slider has focus; before, the wheel scrolls what holds it.
  void wheelEvent(QWheelEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void openGesture();
  void closeGesture();
  void userSet(double value);
  void stepTo(double target);

  double minimum_;
  double maximum_;
  double value_;
  ContinuousEditing editing_;
  std::function<void(double)> changed_;
  bool gestureOpen_ = false;
  double grabOffset_ = 0;
};

}  // namespace vx
