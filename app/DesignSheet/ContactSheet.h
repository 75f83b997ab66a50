#pragma once
// The design sheet's one picture: the rail and toolbar previews, the buttons, status chips, type
// scale, chip rows, a swatch grid and an empty state, with sample selections of their own.

#include <QWidget>
#include <memory>
#include <utility>

#include "app/Model/EditorTool.h"

namespace vx {

class RailPreview;

class ContactSheet : public QWidget {
 public:
  explicit ContactSheet(QWidget* parent = nullptr);

  // The two colours of background option `value` (taken modulo 8; not for negative values).
  static std::pair<QColor, QColor> swatch(int value);

  RailPreview* rail() const { return rail_; }
  int aspect() const { return *aspect_; }
  int zoom() const { return *zoom_; }
  int speed() const { return *speed_; }
  int background() const { return *background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildFirstColumn();
  QWidget* buildSecondColumn();

  EditorTool tool_ = EditorTool::zoom;
  std::shared_ptr<int> aspect_ = std::make_shared<int>(1);
  std::shared_ptr<int> zoom_ = std::make_shared<int>(3);
  std::shared_ptr<int> speed_ = std::make_shared<int>(2);
  std::shared_ptr<int> background_ = std::make_shared<int>(2);
  RailPreview* rail_ = nullptr;
};

}  // namespace vx
