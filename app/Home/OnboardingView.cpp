#include "app/Home/OnboardingView.h"

namespace vx {
OnboardingView::OnboardingView(vx::AppModel&, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("onboardingView"));
  setMinimumSize(560, 420);
}
}  // namespace vx
