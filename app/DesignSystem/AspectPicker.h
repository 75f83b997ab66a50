#pragma once
// The canvas-shape picker: one tile per canvas shape, the tile of the canvas's present shape on.
// It holds no selection: which tile is on follows `current` alone, and a click only reports the
// shape to `onPick`.

#include <QWidget>
#include <functional>

#include "core/Project/CanvasAspect.h"
#include "core/Util/Size2.h"

namespace vx {

class AspectTile;

class AspectPicker : public QWidget {
 public:
  AspectPicker(Size2 current, std::function<void(const CanvasAspect&)> onPick, QWidget* parent = nullptr);

  static constexpr double kSpacing = 6;
  static constexpr double kTolerance = 0.02;

  // Whether `entry`'s tile is on for a canvas of `current` pixels: the shape `current` matches, or
  // the shape without a ratio when it matches none. Exactly one tile is on for any size.
  static bool isOn(const CanvasAspect& entry, Size2 current);

  void setCurrent(Size2 current);
  Size2 current() const { return current_; }
  const std::vector<AspectTile*>& tiles() const { return tiles_; }

 private:
  Size2 current_;
  std::function<void(const CanvasAspect&)> onPick_;
  std::vector<AspectTile*> tiles_;
};

}  // namespace vx
