#include "app/Model/ScaledSizeText.h"

#include <fmt/format.h>

#include "core/Project/ExportSettings.h"

namespace vx::ScaledSizeText {

bool scalesUp(Size2 size, Size2 source) { return ExportSettings::clampedCustomSize(size, source) != size.evened(); }

std::string scaledUpNote(Size2 source) {
  return fmt::format(" \u00b7 scaled up from the {} \u00d7 {} recording", source.width, source.height);
}

}  // namespace vx::ScaledSizeText
