#pragma once
// One tool of the rail: the tool's symbol over its title, coloured by the active and hover
// states. The active highlight behind it belongs to the rail, which slides one highlight between
// its buttons.

#include <QAbstractButton>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/Model/EditorTool.h"

namespace vx {

class RailButton : public QAbstractButton {
 public:
  RailButton(EditorTool tool, QWidget* parent = nullptr);

  static constexpr int kHeight = 52;
  static constexpr double kSymbolPoints = 17;
  static constexpr double kTitlePoints = 10.5;
  static constexpr double kMinimumTitleScale = 0.85;
  static constexpr double kSpacing = 4;
  static constexpr double kRadius = 6;

  static QColor foreground(bool isActive, bool hovering);
  // The title's font for a width: the full size when it fits, else the size scaled towards 0.85
  // of it until it does; a title that still does not fit is elided at that smallest size.
  static QFont titleFont(const QString& title, double width);

  EditorTool tool() const { return tool_; }
  void setActive(bool isActive);
  bool isActive() const { return active_; }
  bool isHovering() const { return hovering_.isOn(); }
  // The title as drawn at the present width.
  QString shownTitle() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  EditorTool tool_;
  QString title_;
  QString symbol_;
  bool active_ = false;
  AnimatedFlag hovering_;
};

}  // namespace vx
