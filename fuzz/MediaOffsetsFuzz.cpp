// media-offsets.json of a recording's working folder, as recovery reads it: any bytes give offsets
// within what is believed (finite, at most a minute either way), which write and read back.
#include <cmath>

#include "capture/MediaOffsets.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const MediaOffsets offsets = MediaOffsets::fromJSON(fuzz::text(data, size));
  for (const auto& value : {offsets.microphone, offsets.camera}) {
    fuzz::require(!value || (std::isfinite(*value) && std::abs(*value) <= MediaOffsets::kLargest),
                  "an offset is believable");
  }
  fuzz::require(MediaOffsets::fromJSON(offsets.toJSON()) == offsets, "offsets write and read back");
  return 0;
}
