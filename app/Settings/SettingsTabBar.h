#pragma once
// The settings window's row of tabs: each a symbol over its title, the current one in the accent.
// Tab brings the keyboard to the row, the arrow keys (and Home, End) choose the tab there.

#include <QWidget>
#include <functional>
#include <vector>

namespace vx {

class SettingsTabBar : public QWidget {
 public:
  struct Tab {
    QString title;
    QString symbol;
  };

  SettingsTabBar(std::vector<Tab> tabs, std::function<void(int)> chosen, QWidget* parent = nullptr);

  static constexpr int kHeight = 52;
  static constexpr int kTabWidth = 72;
  static constexpr double kSymbolPoints = 15;
  static constexpr double kTitlePoints = 11;
  static constexpr double kRadius = 6;
  static constexpr int kInset = 4;
  static constexpr int kGap = 2;

  int current() const { return current_; }
  void setCurrent(int index);
  // Makes `index` current and tells the window, as a click on it does.
  void choose(int index);
  int count() const { return static_cast<int>(tabs_.size()); }
  QRect tabRect(int index) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<Tab> tabs_;
  std::function<void(int)> chosen_;
  int current_ = 0;
  int hovered_ = -1;
};

}  // namespace vx
