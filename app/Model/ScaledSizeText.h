#pragma once
// How the editor says that a size it exports is larger than the recording holds, in the same words
// wherever a size is stated (the export sheet's note, the canvas inspector's caption).

#include <string>

#include "core/Util/Size2.h"

namespace vx::ScaledSizeText {

// Whether `size` asks for more than `source` holds: more than a custom size may take of it.
bool scalesUp(Size2 size, Size2 source);
// " · scaled up from the 604 × 394 recording".
std::string scaledUpNote(Size2 source);

}  // namespace vx::ScaledSizeText
