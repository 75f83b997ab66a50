#pragma once
// The home screen's grid of project cards: as many equal columns of at least 220 points as fit,
// 12 apart both ways, its height following its width.

#include <QWidget>
#include <vector>

namespace vx {

class ProjectCard;

class ProjectGrid : public QWidget {
 public:
  explicit ProjectGrid(QWidget* parent = nullptr);

  // Shows `cards` in this order (they become the grid's children); others it held are not deleted.
  void setCards(std::vector<ProjectCard*> cards);
  const std::vector<ProjectCard*>& cards() const { return cards_; }
  int columns() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  int rowHeight() const;

  std::vector<ProjectCard*> cards_;
};

}  // namespace vx
