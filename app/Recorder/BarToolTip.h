#pragma once
// Shows the recorder bar's tooltips above the bar (RecorderBarStates::toolTipOrigin) rather than
// under the pointer, where they would cover the labels of the items beside it.

class QHelpEvent;
class QWidget;

namespace vx::BarToolTip {

// Handles a tooltip event of `item`, a control on the bar; true when it was handled (a control
// without a tooltip hides any that shows).
bool show(QWidget* item, const QHelpEvent* event);

}  // namespace vx::BarToolTip
