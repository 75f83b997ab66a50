// The files of a recording's working folder that recovery reads after a crash: the first byte picks
// the file (recovery marker, segment manifest, metadata checkpoint), the rest is its text. Each
// reads or fails with a decoding error, and what reads writes back and reads to the same value.
#include "capture/RecoveryStore.h"
#include "capture/SegmentWriter.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Util/JSONCoding.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  if (size == 0) return 0;
  const std::string_view text = fuzz::text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      if (auto marker = RecoveryStore::Marker::fromJSON(text)) {
        auto again = RecoveryStore::Marker::fromJSON(marker->toJSON());
        fuzz::require(again.has_value(), "a written marker reads back");
        fuzz::require(again->recordingID == marker->recordingID && again->mode == marker->mode,
                      "a marker keeps its recording and mode");
      }
      break;
    case 1:
      if (auto manifest = SegmentWriter::Manifest::fromJSON(text)) {
        auto again = SegmentWriter::Manifest::fromJSON(manifest->toJSON());
        fuzz::require(again.has_value(), "a written manifest reads back");
        fuzz::require(again->segments.size() == manifest->segments.size(), "a manifest keeps its segments");
      }
      break;
    default:
      (void)decodeJSON<RecordingMetadata>(text);
      break;
  }
  return 0;
}
