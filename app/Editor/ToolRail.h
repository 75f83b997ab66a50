#pragma once
// The strip of tools at the editor's left edge: one button per tool, grouped with thin lines
// between the groups, and one accent highlight that slides to the current tool. A click on the
// current tool asks for the re-select instead of writing the tool.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/Choice.h"
#include "app/Model/EditorTool.h"

namespace vx {

class RailButton;

class ToolRail : public QWidget {
 public:
  ToolRail(Binding<EditorTool> tool, std::function<void()> onReselect, QWidget* parent = nullptr);

  static constexpr int kSpacing = 8;
  static constexpr int kButtonSpacing = 2;
  static constexpr int kHorizontalPadding = 7;
  static constexpr int kVerticalPadding = 12;
  static constexpr int kSeparatorInset = 8;
  static constexpr double kHighlightBorderOpacity = 0.32;

  // Shows a tool changed elsewhere; the highlight slides there with the selection motion.
  void sync(bool animated = true);

  const std::vector<RailButton*>& buttons() const { return buttons_; }
  const std::vector<QWidget*>& separators() const { return separators_; }
  // Where the one highlight is drawn now, in the rail's coordinates.
  QRectF highlightRect() const;
  QWidget* highlight() const { return highlight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void clicked(EditorTool tool);
  QRectF targetRect() const;
  void placeHighlight();

  Binding<EditorTool> tool_;
  std::function<void()> onReselect_;
  std::vector<RailButton*> buttons_;
  std::vector<QWidget*> separators_;
  std::vector<int> groupSizes_;
  QWidget* highlight_;
  QRectF from_;
  QRectF to_;
  AnimatedValue slide_;
};

}  // namespace vx
