#pragma once
// A list row whose whole rectangle is one button, lying on the soft accent while it is the
// selected one (the privacy regions, the found items). Its layout holds what the row shows.

#include <QWidget>
#include <functional>
#include <optional>

class QProgressBar;

namespace vx {

class SelectableRow : public QWidget {
 public:
  SelectableRow(bool selected, std::function<void()> clicked, QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool selected_;
  std::function<void()> clicked_;
};

// The thin accent bar of a job's progress row, `progress` out of 1 (none: indeterminate).
QProgressBar* jobProgressBar();
void showJobProgress(QProgressBar* bar, std::optional<double> progress);

}  // namespace vx
