#pragma once
// One main window: the root view under the menu bar, on the canvas colour.

#include <QWidget>

namespace vx {

class AppModel;
class MainMenuBar;
class RootView;

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 900;
  static constexpr int kMinimumHeight = 600;
  static constexpr int kIdealWidth = 1440;
  static constexpr int kIdealHeight = 880;

  // `menuBar` (owned from here on) may be null.
  MainWindow(AppModel& model, MainMenuBar* menuBar, QWidget* parent = nullptr);

  RootView* root() const { return root_; }
  MainMenuBar* menuBar() const { return menuBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  RootView* root_;
  MainMenuBar* menuBar_;
};

}  // namespace vx
