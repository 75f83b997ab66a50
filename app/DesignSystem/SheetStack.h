#pragma once
// One sheet at a time on a window: the sheets a window shows now, and what an alert does to them.
// A question (an alert with a choice) replaces the sheet under it, whose buttons would otherwise
// show beside its own; a notice waits until the sheet is closed; an error about the sheet's own
// work (an export that failed) comes over it.

#include <vector>

#include "app/DesignSystem/Alert.h"

class QDialog;
class QWidget;

namespace vx::SheetStack {

enum class Placement { over, replacing, afterSheet };

// The shown window-modal dialogs of `window` other than alerts, in the order they were made.
std::vector<QDialog*> openSheets(QWidget* window);
Placement placementOf(const Alert& alert);

}  // namespace vx::SheetStack
