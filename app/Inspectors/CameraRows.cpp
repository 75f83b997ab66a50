#include "app/Inspectors/CameraRows.h"

#include "app/Inspectors/CameraBubbleState.h"
#include "app/Inspectors/CameraEdits.h"
#include "app/Inspectors/CameraEffectsState.h"
#include "app/Inspectors/CameraSwitchingState.h"
#include "app/Inspectors/FieldBinding.h"
#include "appmodel/OpenDocument.h"

namespace vx::CameraRows {

using namespace InspectorRows;

namespace {

template <class T>
Value<T> field(AppModel& model, T CameraSettings::*member) {
  return valueOf<T>(FieldBindings::camera(model.document(), member));
}

}  // namespace

Row shape(AppModel& model) {
  return menu(std::string(kShape), CameraBubbleState::shapeOptions(), field(model, &CameraSettings::shape));
}

Row placement(AppModel& model) {
  return menu("Placement", CameraSwitchingState::placementOptions(),
              valueOf<CameraPlacement>(CameraEdits::placement(model)));
}

std::vector<Row> frame(AppModel& model) {
  namespace S = CameraBubbleState;
  return {
      Slider{"Size", field(model, &CameraSettings::size), kSmallestSize, kLargestSize, S::sizeText},
      Slider{"Padding", field(model, &CameraSettings::padding), 0, kMostPadding, S::paddingText},
      Slider{"Border", field(model, &CameraSettings::borderWidth), 0, kWidestBorder, S::borderText},
      Slider{"Shadow", field(model, &CameraSettings::shadowOpacity), 0, 1, S::shadowText},
      Toggle{"Mirror", std::nullopt, field(model, &CameraSettings::mirrored)},
  };
}

std::vector<Row> timing(AppModel& model) {
  return {
      Slider{std::string(kTiming), valueOf<double>(CameraEdits::timing(model)), -kTimingLimit, kTimingLimit,
             CameraBubbleState::timingText},
      // The subtitle follows the project (CameraBubbleState::View::smartFramingSubtitle).
      Toggle{std::string(kSmartFraming), " ", field(model, &CameraSettings::avoidsContent)},
  };
}

std::vector<Row> tracking(AppModel& model) {
  namespace S = CameraEffectsState;
  return {
      Toggle{"Camera cutout", S::kCutoutSubtitle, field(model, &CameraSettings::cutout)},
      Toggle{std::string(kFaceTracking), S::kFaceTrackingSubtitle,
             valueOf<bool>(CameraEdits::faceTracking(model))},
  };
}

std::vector<Row> face(AppModel& model) {
  return {
      Slider{std::string(kFaceZoom), field(model, &CameraSettings::faceZoom), 1, 2.5,
             CameraEffectsState::faceZoomText},
      // The subtitle follows the project (CameraEffectsState::View::hideWhenSilentSubtitle).
      Toggle{std::string(kHideWhenSilent), " ", field(model, &CameraSettings::hidesWhenSilent)},
  };
}

std::vector<Row> look(AppModel& model) {
  namespace S = CameraEffectsState;
  return {
      Slider{std::string(kStrength), field(model, &CameraSettings::lookStrength), 0, 1, S::percentText},
      Slider{"Sharpen", field(model, &CameraSettings::sharpen), 0, 1, S::sharpenText},
  };
}

std::vector<Row> crop(AppModel& model) {
  namespace S = CameraEffectsState;
  return {
      Slider{"Zoom", valueOf<double>(CameraEdits::crop(model, &CameraCrop::Control::zoom)), 1, 3,
             S::faceZoomText},
      Slider{"X", valueOf<double>(CameraEdits::crop(model, &CameraCrop::Control::x)), 0, 1, S::percentText},
      Slider{"Y", valueOf<double>(CameraEdits::crop(model, &CameraCrop::Control::y)), 0, 1, S::percentText},
  };
}

}  // namespace vx::CameraRows
