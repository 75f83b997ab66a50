#pragma once
// The floating recorder bar, as far as it is built: the way into the projects and its close button.

#include <QWidget>

namespace vx {

class IconButton;
class StyledButton;

class RecorderBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 56;
  // Its bottom edge above the bottom of the screen's free area.
  static constexpr int kBottomMargin = 28;

  explicit RecorderBar(QWidget* parent = nullptr);

  StyledButton* openProjectsButton() const { return openProjects_; }
  IconButton* closeButton() const { return close_; }

 signals:
  void openProjectsClicked();
  void closeClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StyledButton* openProjects_;
  IconButton* close_;
};

}  // namespace vx
