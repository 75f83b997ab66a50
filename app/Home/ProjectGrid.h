#pragma once
// The home screen's grid of project cards: as many equal columns of at least 220 points (or what
// the widest name needs) as fit, 12 apart both ways, its height following its width. Cards are
// made only as they come near the visible part of the screen, so a long library costs only the
// cards that are seen.

#include <QWidget>
#include <functional>
#include <vector>

namespace vx {

class ProjectCard;

class ProjectGrid : public QWidget {
 public:
  // Makes (or hands back) the card of entry `index`, parented to the grid.
  using CardMaker = std::function<ProjectCard*(std::size_t index)>;

  explicit ProjectGrid(QWidget* parent = nullptr);

  // Beyond the visible part, cards are made this far ahead in either direction.
  static constexpr int kLookahead = 600;

  // Shows `count` entries; `existing` holds the cards already made (null for the others), in order.
  void setEntries(std::size_t count, std::vector<ProjectCard*> existing, CardMaker make);
  // The least column width (HomeState::gridColumn of the widest card the names need).
  void setLeastColumn(double column);
  std::size_t count() const { return cards_.size(); }
  // The card of entry `index`; null until it has been near the visible part.
  ProjectCard* cardAt(std::size_t index) const { return index < cards_.size() ? cards_[index] : nullptr; }
  int columns() const;
  // Makes the cards that have come near the visible part (after a scroll) and places them.
  void realize();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QRect cellRect(std::size_t index, int columns, double column) const;

  std::vector<ProjectCard*> cards_;
  CardMaker make_;
  double leastColumn_;
};

}  // namespace vx
