#include "app/DesignSystem/AnimatedValue.h"

namespace vx {

AnimatedValue::AnimatedValue(QObject* owner, const Theme::Animation& motion, double initial,
                             std::function<void()> changed)
    : QObject(owner), value_(initial), target_(initial), changed_(std::move(changed)) {
  animation_.setDuration(motion.durationMs);
  animation_.setEasingCurve(motion.curve);
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    value_ = v.toDouble();
    if (changed_) changed_();
  });
}

void AnimatedValue::animateTo(double target) {
  if (target == target_ && (isAnimating() || value_ == target)) return;
  target_ = target;
  animation_.stop();
  if (value_ == target) return;
  animation_.setStartValue(value_);
  animation_.setEndValue(target);
  animation_.start();
}

void AnimatedValue::jumpTo(double target) {
  animation_.stop();
  target_ = target;
  if (value_ == target) return;
  value_ = target;
  if (changed_) changed_();
}

}  // namespace vx
