#pragma once
// The "Layout" panel's picker: four equal tiles, one per scene layout, each a small drawing of the
// layout over its short name. A click stores the tile's layout, also when it is already selected.

#include <QWidget>
#include <vector>

#include "app/DesignSystem/Choice.h"
#include "core/Project/SceneLayout.h"

namespace vx {

class LayoutTile : public QWidget {
 public:
  LayoutTile(SceneLayout scene, Binding<SceneLayout> selection, QWidget* parent = nullptr);
  SceneLayout scene() const { return scene_; }
  bool isOn() const { return selection_.get() == scene_; }
  QSize sizeHint() const override { return {60, 57}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SceneLayout scene_;
  Binding<SceneLayout> selection_;
};

class LayoutTiles : public QWidget {
 public:
  explicit LayoutTiles(Binding<SceneLayout> selection, QWidget* parent = nullptr);
  const std::vector<LayoutTile*>& tiles() const { return tiles_; }
  void sync();

 private:
  std::vector<LayoutTile*> tiles_;
};

}  // namespace vx
