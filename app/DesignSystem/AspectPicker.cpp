#include "app/DesignSystem/AspectPicker.h"

#include "app/DesignSystem/AspectTile.h"
#include "app/DesignSystem/FlowRow.h"

namespace vx {

AspectPicker::AspectPicker(Size2 current, std::function<void(const CanvasAspect&)> onPick, QWidget* parent)
    : QWidget(parent), current_(current), onPick_(std::move(onPick)) {
  auto* flow = new FlowRowLayout(kSpacing, this);
  for (const CanvasAspect& entry : CanvasAspect::all()) {
    auto* tile = new AspectTile(entry, isOn(entry, current_), this);
    connect(tile, &QAbstractButton::clicked, this, [this, tile] {
      if (onPick_) onPick_(tile->preset());
    });
    flow->addWidget(tile);
    tiles_.push_back(tile);
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool AspectPicker::isOn(const CanvasAspect& entry, Size2 current) {
  const auto match = CanvasAspect::matching(current, kTolerance);
  if (!entry.ratio) return !match;
  return match && match->id == entry.id;
}

void AspectPicker::setCurrent(Size2 current) {
  current_ = current;
  for (AspectTile* tile : tiles_) tile->setOn(isOn(tile->preset(), current_));
}

}  // namespace vx
