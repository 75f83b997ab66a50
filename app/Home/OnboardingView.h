#pragma once
// Stand-in for the onboarding sheet.

#include <QWidget>

namespace vx {
class AppModel;
class OnboardingView : public QWidget {
 public:
  explicit OnboardingView(vx::AppModel& model, QWidget* parent = nullptr);
};
}  // namespace vx
