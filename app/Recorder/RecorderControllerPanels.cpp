// The recorder controller's panels of a recording: the countdown over a screen, the outline around
// a recorded area and the camera bubble, and the selection overlay of a picking.

#include <QWidget>

#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/RecorderController.h"
#include "core/Util/RectF.h"
#include "appmodel/AppModel.h"
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// The outline's margin: its 2 pt stroke, drawn inside the panel, lies just outside the area.
constexpr double kOutlineMargin = 4;

}  // namespace

void RecorderController::showCountdown(const ScreenInfo& screen) {
  if (!countdownPanel_) {
    countdownPanel_ = new FloatingPanel(FloatingPanel::kOverlayLevel, true);
    countdownPanel_->setWindowTitle(QStringLiteral("Vexmara Countdown"));
  }
  countdownPanel_->setFrame(screen.frame);
  countdownPanel_->orderFront();
}

void RecorderController::hideCountdown() {
  if (countdownPanel_) countdownPanel_->orderOut();
}

void RecorderController::showOutline(const RectF& rect, const ScreenInfo& screen) {
  if (!outlinePanel_) {
    outlinePanel_ = new FloatingPanel(FloatingPanel::kOverlayLevel, true);
    outlinePanel_->setWindowTitle(QStringLiteral("Vexmara Outline"));
  }
  outlinePanel_->setFrame(RectF{screen.frame.minX() + rect.minX() - kOutlineMargin,
                                screen.frame.maxY() - rect.maxY() - kOutlineMargin, rect.width + 2 * kOutlineMargin,
                                rect.height + 2 * kOutlineMargin});
  outlinePanel_->orderFront();
}

void RecorderController::hideOutline() {
  if (outlinePanel_) outlinePanel_->orderOut();
}

void RecorderController::showCameraBubble() {}

void RecorderController::hideCameraBubble() {}

void RecorderController::rememberCameraSetup() {}

bool RecorderController::cameraBubbleIsShown() const { return false; }

void RecorderController::releaseCameraBubble() {}

QWidget* RecorderController::makeOverlay(const ScreenInfo&) { return nullptr; }

}  // namespace vx

namespace vx {

double RecorderController::cameraSide() const {
  const auto stored = model_ ? model_->recordConfig->cameraBubbleSide : std::nullopt;
  if (!stored || !std::isfinite(*stored)) return CameraSetup::defaultSide;
  return std::clamp(*stored, CameraSetup::minimumSide, CameraSetup::maximumSide);
}

CameraShape RecorderController::cameraShape() const {
  const auto& setup = model_ ? model_->recordConfig->cameraSetup : std::nullopt;
  return setup ? setup->shape : CameraShape::circle;
}

SceneLayout RecorderController::cameraScene() const {
  const auto& setup = model_ ? model_->recordConfig->cameraSetup : std::nullopt;
  return setup ? setup->scene : SceneLayout::overlay;
}

void RecorderController::setCameraSide(double side) {
  if (!model_) return;
  side = std::clamp(std::isfinite(side) ? side : CameraSetup::defaultSide, CameraSetup::minimumSide,
                    CameraSetup::maximumSide);
  model_->recordConfig.modify([side](RecordSettings& s) { s.cameraBubbleSide = side; });
  emit cameraBubbleChanged();
}

void RecorderController::setCameraShape(CameraShape shape) {
  if (!model_) return;
  model_->recordConfig.modify([shape](RecordSettings& s) {
    CameraSetup setup = s.cameraSetup.value_or(CameraSetup{});
    setup.shape = shape;
    s.cameraSetup = setup;
  });
  emit cameraBubbleChanged();
}

void RecorderController::setCameraScene(SceneLayout scene) {
  if (!model_) return;
  model_->recordConfig.modify([scene](RecordSettings& s) {
    CameraSetup setup = s.cameraSetup.value_or(CameraSetup{});
    setup.scene = scene;
    s.cameraSetup = setup;
  });
  emit cameraBubbleChanged();
}

}  // namespace vx
