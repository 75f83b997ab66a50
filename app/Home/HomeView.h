#pragma once
// Stand-in for the home screen.

#include <QWidget>

namespace vx {
class AppModel;
class HomeView : public QWidget {
 public:
  explicit HomeView(vx::AppModel& model, QWidget* parent = nullptr);
};
}  // namespace vx
