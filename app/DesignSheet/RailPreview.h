#pragma once
// A still drawing of the editor's tool rail with one tool active, for the design sheet.

#include <QWidget>

#include "app/Model/EditorTool.h"

namespace vx {

class RailPreview : public QWidget {
 public:
  explicit RailPreview(EditorTool tool, QWidget* parent = nullptr);

  static constexpr int kWidth = 66;
  static constexpr int kTileHeight = 42;
  static constexpr int kHorizontalInset = 7;
  static constexpr int kVerticalInset = 12;
  static constexpr int kDividerInset = 8;

  struct TileLook {
    QColor foreground;
    QColor fill;    // transparent when none
    QColor border;  // transparent when none
  };
  static TileLook tileLook(bool active);

  EditorTool tool() const { return tool_; }
  // The tiles in rail order and the dividers between the groups.
  const std::vector<QWidget*>& tiles() const { return tiles_; }
  const std::vector<QWidget*>& dividers() const { return dividers_; }
  int blockCount() const { return blocks_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EditorTool tool_;
  std::vector<QWidget*> tiles_;
  std::vector<QWidget*> dividers_;
  int blocks_ = 0;
};

}  // namespace vx
