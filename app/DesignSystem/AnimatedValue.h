#pragma once
// A view-local presentation value (a hover or pressed flag, a selection's position) that moves to
// a new target with one of the theme's animations, always from where it is now.

#include <QObject>
#include <QVariantAnimation>
#include <functional>

#include "app/DesignSystem/Theme.h"

namespace vx {

class AnimatedValue : public QObject {
 public:
  // `changed` runs on every step (usually the owner's update()).
  AnimatedValue(QObject* owner, const Theme::Animation& motion, double initial,
                std::function<void()> changed);

  // Moves towards `target` over the motion's whole length from the present value; a target equal
  // to the running one does not restart it.
  void animateTo(double target);
  // Jumps to `target` at once (stopping any running animation).
  void jumpTo(double target);

  double value() const { return value_; }
  double target() const { return target_; }
  bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

 private:
  QVariantAnimation animation_;
  double value_;
  double target_;
  std::function<void()> changed_;
};

// A Boolean shown as an animated 0…1 value.
class AnimatedFlag {
 public:
  AnimatedFlag(QObject* owner, const Theme::Animation& motion, std::function<void()> changed,
               bool initial = false)
      : value_(owner, motion, initial ? 1 : 0, std::move(changed)), on_(initial) {}

  void set(bool on) {
    on_ = on;
    value_.animateTo(on ? 1 : 0);
  }
  void setImmediately(bool on) {
    on_ = on;
    value_.jumpTo(on ? 1 : 0);
  }
  bool isOn() const { return on_; }
  // Where the animation stands, 0 (off) to 1 (on); a spring may pass beyond 1 for a moment.
  double progress() const { return value_.value(); }

 private:
  AnimatedValue value_;
  bool on_;
};

}  // namespace vx
