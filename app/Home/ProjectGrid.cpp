#include "app/Home/ProjectGrid.h"

#include <cmath>

#include "app/Home/HomeState.h"
#include "app/Home/ProjectCard.h"

namespace vx {

ProjectGrid::ProjectGrid(QWidget* parent) : QWidget(parent), leastColumn_(HomeState::kMinimumColumn) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ProjectGrid::setLeastColumn(double column) {
  if (column == leastColumn_) return;
  leastColumn_ = column;
  updateGeometry();
  realize();
}

void ProjectGrid::setEntries(std::size_t count, std::vector<ProjectCard*> existing, CardMaker make) {
  existing.resize(count, nullptr);
  cards_ = std::move(existing);
  make_ = std::move(make);
  updateGeometry();
  realize();
}

int ProjectGrid::columns() const { return HomeState::gridColumns(width(), leastColumn_); }

int ProjectGrid::heightForWidth(int width) const {
  if (cards_.empty()) return 0;
  const auto columns = static_cast<std::size_t>(HomeState::gridColumns(width, leastColumn_));
  const auto rows = static_cast<int>((cards_.size() + columns - 1) / columns);
  return rows * ProjectCard::cardHeight() + (rows - 1) * static_cast<int>(HomeState::kGridSpacing);
}

QSize ProjectGrid::sizeHint() const {
  const int width = static_cast<int>(HomeState::kMinimumColumn);
  return {width, heightForWidth(width)};
}

QSize ProjectGrid::minimumSizeHint() const { return {static_cast<int>(HomeState::kMinimumColumn), 0}; }

void ProjectGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  realize();
}

void ProjectGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  realize();
}

QRect ProjectGrid::cellRect(std::size_t index, int columns, double column) const {
  const double spacing = HomeState::kGridSpacing;
  const auto row = static_cast<int>(index / static_cast<std::size_t>(columns));
  const auto at = static_cast<int>(index % static_cast<std::size_t>(columns));
  const int left = static_cast<int>(std::round(at * (column + spacing)));
  const int right = static_cast<int>(std::round(at * (column + spacing) + column));
  return {left, row * (ProjectCard::cardHeight() + static_cast<int>(spacing)), right - left,
          ProjectCard::cardHeight()};
}

void ProjectGrid::realize() {
  if (cards_.empty()) return;
  const int count = columns();
  const double column = (width() - HomeState::kGridSpacing * (count - 1)) / count;
  // What is on screen now (nothing while hidden), widened by the look-ahead.
  const QRect seen = isVisible() ? visibleRegion().boundingRect() : QRect();
  const QRect wanted = seen.isEmpty() ? QRect() : seen.adjusted(0, -kLookahead, 0, kLookahead);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const QRect cell = cellRect(i, count, column);
    if (!cards_[i] && make_ && cell.intersects(wanted)) {
      cards_[i] = make_(i);
      cards_[i]->setParent(this);
      cards_[i]->show();
    }
    if (cards_[i]) cards_[i]->setGeometry(cell);
  }
}

}  // namespace vx
