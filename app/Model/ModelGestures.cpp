#include "app/Model/ModelGestures.h"

#include "appmodel/AppModel.h"

namespace vx {

ContinuousEditing continuousEditing(AppModel& model) {
  return {[&model] { model.beginContinuousEdit(); }, [&model] { model.endContinuousEdit(); }};
}

}  // namespace vx
