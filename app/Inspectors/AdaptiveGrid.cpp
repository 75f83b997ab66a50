#include "app/Inspectors/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace vx {

AdaptiveGrid::AdaptiveGrid(double minimumColumn, double columnSpacing, double rowSpacing, QWidget* parent)
    : QWidget(parent), minimumColumn_(minimumColumn), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void AdaptiveGrid::addCell(QWidget* cell) {
  cell->setParent(this);
  cells_.push_back(cell);
  cell->show();
  place();
  updateGeometry();
}

void AdaptiveGrid::clear() {
  for (QWidget* cell : cells_) delete cell;
  cells_.clear();
  updateGeometry();
}

int AdaptiveGrid::columnsFor(double width, double minimumColumn, double spacing) {
  if (!(width > minimumColumn)) return 1;
  return std::max(1, static_cast<int>(std::floor((width + spacing) / (minimumColumn + spacing))));
}

int AdaptiveGrid::heightForWidth(int width) const {
  const int columns = columnsFor(width, minimumColumn_, columnSpacing_);
  double height = 0;
  for (std::size_t start = 0; start < cells_.size(); start += static_cast<std::size_t>(columns)) {
    int row = 0;
    for (std::size_t i = start; i < std::min(cells_.size(), start + static_cast<std::size_t>(columns)); ++i)
      row = std::max(row, cells_[i]->sizeHint().height());
    height += row + (start > 0 ? rowSpacing_ : 0);
  }
  return static_cast<int>(std::ceil(height));
}

QSize AdaptiveGrid::sizeHint() const {
  const int width = std::max(this->width(), static_cast<int>(minimumColumn_));
  return {width, heightForWidth(width)};
}

QSize AdaptiveGrid::minimumSizeHint() const {
  return {static_cast<int>(minimumColumn_), heightForWidth(static_cast<int>(minimumColumn_))};
}

void AdaptiveGrid::resizeEvent(QResizeEvent*) { place(); }

void AdaptiveGrid::place() {
  const int columns = this->columns();
  const double columnWidth = (width() - columnSpacing_ * (columns - 1)) / columns;
  double y = 0;
  for (std::size_t start = 0; start < cells_.size(); start += static_cast<std::size_t>(columns)) {
    int row = 0;
    const std::size_t end = std::min(cells_.size(), start + static_cast<std::size_t>(columns));
    for (std::size_t i = start; i < end; ++i) row = std::max(row, cells_[i]->sizeHint().height());
    for (std::size_t i = start; i < end; ++i) {
      // Both edges rounded, so that a cell on half points neither overlaps the next nor passes the
      // grid's edge.
      const double x = static_cast<double>(i - start) * (columnWidth + columnSpacing_);
      const auto left = static_cast<int>(std::round(x));
      const auto right = static_cast<int>(std::round(x + columnWidth));
      cells_[i]->setGeometry(QRect(left, static_cast<int>(std::round(y)), right - left, row));
    }
    y += row + rowSpacing_;
  }
}

}  // namespace vx
