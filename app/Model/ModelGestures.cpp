#include "app/Model/ModelGestures.h"

#include "app/DesignSystem/GestureSlider.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

ContinuousEditing continuousEditing(AppModel& model) {
  return {[&model] { model.document().beginContinuousEdit(); },
          [&model] { model.document().endContinuousEdit(); }};
}

}  // namespace vx
