#include "app/Model/ModelGestures.h"

#include "app/DesignSystem/GestureSlider.h"
#include "appmodel/OpenDocument.h"

namespace vx {

ContinuousEditing continuousEditing(OpenDocument& document) {
  return {[&document] { document.beginContinuousEdit(); }, [&document] { document.endContinuousEdit(); }};
}

}  // namespace vx
