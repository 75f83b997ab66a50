#pragma once
// Cells in as many equal columns as fit the width, each column at least `minimumColumn` wide,
// filled row by row; every cell keeps its own height hint and a row is as high as its tallest cell.

#include <QWidget>
#include <vector>

namespace vx {

class AdaptiveGrid : public QWidget {
 public:
  AdaptiveGrid(double minimumColumn, double columnSpacing, double rowSpacing, QWidget* parent = nullptr);

  // The grid takes ownership of `cell`.
  void addCell(QWidget* cell);
  const std::vector<QWidget*>& cells() const { return cells_; }
  // Deletes every cell.
  void clear();

  // How many columns a width holds (at least one).
  static int columnsFor(double width, double minimumColumn, double spacing);
  int columns() const { return columnsFor(width(), minimumColumn_, columnSpacing_); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  double minimumColumn_;
  double columnSpacing_;
  double rowSpacing_;
  std::vector<QWidget*> cells_;
};

}  // namespace vx
