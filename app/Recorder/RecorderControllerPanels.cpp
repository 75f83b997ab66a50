// The recorder controller's panels of a recording: the countdown over a screen, the outline around
// a recorded area, and the camera bubble with the setup it stands for.

#include <QGuiApplication>
#include <QScreen>

#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubblePanel.h"
#include "app/Recorder/CameraBubbleState.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/CountdownPanel.h"
#include "app/Recorder/QtCoordinates.h"
#include "app/Recorder/RecorderController.h"
#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

void RecorderController::countDownOn(std::optional<ScreenInfo> screen) {
  countdownScreen_ = std::move(screen);
  if (model_ && model_->recordingRoad().captureState->kind() == CaptureState::Kind::countdown)
    showCountdown();
}

void RecorderController::showCountdown() {
  if (!model_ || !countdownScreen_) return;
  if (!countdown_) countdown_ = std::make_unique<CountdownPanel>(model_->recordingRoad().captureState);
  countdown_->show(*countdownScreen_);
}

void RecorderController::hideCountdown() {
  if (countdown_) countdown_->hide();
}

void RecorderController::showOutline(const RectF& rect, const ScreenInfo& screen) {
  // Through the portal the desktop is a Wayland compositor's, which places our windows by its own rules.
  if (!outline_) outline_ = std::make_unique<OutlinePanel>(env_.recordsThroughPortal);
  outline_->show(rect, screen);
}

void RecorderController::hideOutline() {
  if (outline_) outline_->hide();
}

void RecorderController::makeCameraBubble() {
  cameraBubble_ =
      std::make_unique<CameraBubbleModel>(model_ ? *model_->recordingRoad().recordConfig : RecordSettings{});
  connect(cameraBubble_.get(), &CameraBubbleModel::changed, this, &RecorderController::cameraBubbleChanged);
}

void RecorderController::showCameraBubble() {
  if (!camera_) return;
  if (!cameraPanel_) {
    cameraPanel_ = std::make_unique<CameraBubblePanel>(*camera_, cameraBubble());
    QPointer<RecorderController> self(this);
    cameraPanel_->onCommit = [self] {
      if (self) self->rememberCameraSetup();
    };
  }
  cameraPanel_->orderFront();
}

void RecorderController::hideCameraBubble() {
  if (cameraPanel_) cameraPanel_->orderOut();
}

bool RecorderController::cameraBubbleIsShown() const { return cameraPanel_ && cameraPanel_->isShown(); }

void RecorderController::rememberCameraSetup() {
  if (!cameraPanel_ || !model_) return;
  const auto setup = cameraPanel_->setupOnScreen();
  if (!setup) return;
  const double side = cameraBubble().side();
  model_->recordingRoad().recordConfig.modify([&](RecordSettings& s) {
    s.cameraBubbleSide = side;
    s.cameraSetup = *setup;
  });
}

void RecorderController::storeCameraSetup() {
  if (!model_) return;
  if (cameraBubbleIsShown()) {
    rememberCameraSetup();
    return;
  }
  std::optional<RectF> mainScreen;
  if (QScreen* primary = QGuiApplication::primaryScreen())
    mainScreen = QtCoordinates::globalFromQt(QRectF(primary->geometry()));
  CameraBubbleModel& bubble = cameraBubble();
  const CameraSetup setup =
      CameraBubbleRules::setupWithoutBubble(bubble.side(), bubble.shape(), bubble.scene(), mainScreen,
                                            model_->recordingRoad().recordConfig->cameraSetup);
  const double side = bubble.side();
  model_->recordingRoad().recordConfig.modify([&](RecordSettings& s) {
    s.cameraBubbleSide = side;
    s.cameraSetup = setup;
  });
}

double RecorderController::cameraSide() const { return cameraBubble_->side(); }

CameraShape RecorderController::cameraShape() const { return cameraBubble_->shape(); }

SceneLayout RecorderController::cameraScene() const { return cameraBubble_->scene(); }

void RecorderController::setCameraScene(SceneLayout scene) {
  cameraBubble().setScene(scene);
  storeCameraSetup();
}

void RecorderController::setCameraSide(double side) {
  cameraBubble().setSide(CameraBubbleRules::clampSide(side));
  if (cameraPanel_) cameraPanel_->resizeTo(cameraBubble().side());
  storeCameraSetup();
}

void RecorderController::setCameraShape(CameraShape shape) {
  cameraBubble().setShape(shape);
  if (cameraPanel_) cameraPanel_->resizeTo(cameraBubble().side());
  storeCameraSetup();
}

void RecorderController::releasePanels() {
  countdown_.reset();
  outline_.reset();
  cameraPanel_.reset();
}

}  // namespace vx
