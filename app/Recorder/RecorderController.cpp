#include "app/Recorder/RecorderController.h"

#include <QWidget>

namespace vx {

RecorderController& RecorderController::shared() {
  static RecorderController controller;
  return controller;
}

void RecorderController::setModel(AppModel* model) { model_ = model; }

void RecorderController::showBar() {}

void RecorderController::hideBar() {}

void RecorderController::applyLaunchPick() {}

QWidget* RecorderController::barPanel() const { return barPanel_.data(); }

}  // namespace vx
