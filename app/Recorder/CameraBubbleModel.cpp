#include "app/Recorder/CameraBubbleModel.h"

#include "app/Recorder/CameraBubbleState.h"

namespace vx {

CameraBubbleModel::CameraBubbleModel(const RecordSettings& settings, QObject* parent)
    : QObject(parent),
      side_(CameraBubbleRules::initialSide(settings.cameraBubbleSide)),
      shape_(settings.cameraSetup ? settings.cameraSetup->shape : CameraShape::circle),
      scene_(settings.cameraSetup ? settings.cameraSetup->scene : SceneLayout::overlay) {}

void CameraBubbleModel::setSide(double side) {
  if (side == side_) return;
  side_ = side;
  emit changed();
}

void CameraBubbleModel::setShape(CameraShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  emit changed();
}

void CameraBubbleModel::setScene(SceneLayout scene) {
  if (scene == scene_) return;
  scene_ = scene;
  emit changed();
}

}  // namespace vx
