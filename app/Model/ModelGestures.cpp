#include "app/Model/ModelGestures.h"

#include "app/DesignSystem/GestureSlider.h"
#include "appmodel/AppModel.h"

namespace vx {

ContinuousEditing continuousEditing(AppModel& model) {
  return {[&model] { model.beginContinuousEdit(); }, [&model] { model.endContinuousEdit(); }};
}

}  // namespace vx
