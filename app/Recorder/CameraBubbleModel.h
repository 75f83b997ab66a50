#pragma once
// The camera bubble's side, shape and scene, shared by the bubble, its panel and the settings
// popover; observers hear only of real changes.

#include <QObject>

#include "appmodel/RecordSettings.h"
#include "core/Project/CameraShape.h"
#include "core/Project/SceneLayout.h"

namespace vx {

class CameraBubbleModel final : public QObject {
  Q_OBJECT

 public:
  // From the record settings: the stored side held to 96…420 (an unset or non-finite one is 180),
  // the stored setup's shape and scene, or a circle over the screen.
  explicit CameraBubbleModel(const RecordSettings& settings, QObject* parent = nullptr);

  double side() const { return side_; }
  CameraShape shape() const { return shape_; }
  SceneLayout scene() const { return scene_; }
  void setSide(double side);
  void setShape(CameraShape shape);
  void setScene(SceneLayout scene);

 signals:
  void changed();

 private:
  double side_;
  CameraShape shape_;
  SceneLayout scene_;
};

}  // namespace vx
