#pragma once
// The item counts beyond which a document is refused as it is read: a crafted file of a million
// zooms would otherwise take minutes and gigabytes to open, then as much again for every edit, undo
// snapshot and save. An hour's recording edited by hand holds a few hundred items in any one list.

#include <cstddef>
#include <optional>
#include <string>

#include "core/Util/DecodingError.h"

namespace vx {
class JSONReader;
}

namespace vx::DocumentLimits {

// Items in any one of the document's edited lists (zooms, overlays, caption cues, audio tracks and
// the clips of each, layout cues, camera moves, silences, redaction tracks).
constexpr std::size_t kMostItems = 10000;

// "holds 1000000 items, more than the 10000 a project can hold"
std::string tooManyItems(std::size_t count);

// The read's error for the first list of the document under `root` that holds more than
// kMostItems, before anything of it is decoded; nothing when every list is within the limit.
std::optional<DecodingError> excess(const JSONReader& root);

}  // namespace vx::DocumentLimits
