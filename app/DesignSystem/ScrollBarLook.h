#pragma once
// The interface's one vertical scroll bar: a thin rounded handle of the strong stroke on nothing,
// without arrows, so that a scrolling sheet or panel shows no light desktop bar on its dark surface.

class QAbstractScrollArea;

namespace vx::ScrollBarLook {

inline constexpr int kWidth = 10;

void apply(QAbstractScrollArea* area);

}  // namespace vx::ScrollBarLook
