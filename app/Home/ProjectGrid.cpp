#include "app/Home/ProjectGrid.h"

#include <cmath>

#include "app/Home/HomeState.h"
#include "app/Home/ProjectCard.h"

namespace vx {

ProjectGrid::ProjectGrid(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ProjectGrid::setCards(std::vector<ProjectCard*> cards) {
  cards_ = std::move(cards);
  for (ProjectCard* card : cards_) {
    if (card->parentWidget() != this) card->setParent(this);
    card->show();
  }
  place();
  updateGeometry();
}

int ProjectGrid::columns() const { return HomeState::gridColumns(width()); }

int ProjectGrid::rowHeight() const { return cards_.empty() ? 0 : cards_.front()->sizeHint().height(); }

int ProjectGrid::heightForWidth(int width) const {
  if (cards_.empty()) return 0;
  const auto columns = static_cast<std::size_t>(HomeState::gridColumns(width));
  const auto rows = static_cast<int>((cards_.size() + columns - 1) / columns);
  return rows * rowHeight() + (rows - 1) * static_cast<int>(HomeState::kGridSpacing);
}

QSize ProjectGrid::sizeHint() const {
  const int width = static_cast<int>(HomeState::kMinimumColumn);
  return {width, heightForWidth(width)};
}

QSize ProjectGrid::minimumSizeHint() const { return {static_cast<int>(HomeState::kMinimumColumn), 0}; }

void ProjectGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ProjectGrid::place() {
  if (cards_.empty()) return;
  const int columns = HomeState::gridColumns(width());
  const double spacing = HomeState::kGridSpacing;
  const double column = (width() - spacing * (columns - 1)) / columns;
  const int height = rowHeight();
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const auto row = static_cast<int>(i) / columns;
    const auto at = static_cast<int>(i) % columns;
    const int left = static_cast<int>(std::round(at * (column + spacing)));
    const int right = static_cast<int>(std::round(at * (column + spacing) + column));
    cards_[i]->setGeometry(left, row * (height + static_cast<int>(spacing)), right - left, height);
  }
}

}  // namespace vx
