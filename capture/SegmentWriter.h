#pragma once
// Writes the screen frames and system audio of one recording into numbered segment movies of about
// 30 seconds, on a timeline without the paused stretches, and keeps "manifest.json" up to date.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Util/Date.h"
#include "core/Util/DecodingError.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

class SegmentWriter {
 public:
  // One finished segment file.
  struct Segment {
    std::int64_t index = 0;
    // "segment-%03d.mov" of the index.
    std::string fileName;
    // Pause-free timeline time at which the segment begins, seconds.
    double start = 0;
    // Timeline time at which it ends, minus `start`.
    double duration = 0;

    static Segment decode(const JSONReader& r);
    void encode(JSONWriter& w) const;
    bool operator==(const Segment&) const = default;
  };

  // The contents of "manifest.json": what the recovery store reads after an interruption. Every key
  // is required when read; there are no defaults.
  struct Manifest {
    UUID recordingID;
    // When this copy was written.
    Date createdAt;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 0;
    // The segments whose files finished, by index ascending; a failed one leaves a hole.
    std::vector<Segment> segments;
    // True only in the copy written when the recording was finished normally.
    bool isComplete = false;

    static Manifest decode(const JSONReader& r);
    void encode(JSONWriter& w) const;
    bool operator==(const Manifest&) const = default;

    // The file's text: keys in the order of the fields, the date as seconds since 2001-01-01 UTC,
    // the identifier in upper case, no white space.
    std::string toJSON() const;
    static std::expected<Manifest, DecodingError> fromJSON(std::string_view text);
    // Replaces `path` whole.
    std::expected<void, std::error_code> save(const std::filesystem::path& path) const;
    // Nothing when the file cannot be read or does not decode.
    static std::optional<Manifest> load(const std::filesystem::path& path);
  };

  static constexpr std::string_view kManifestFileName = "manifest.json";
  // "segment-007.mov"; from index 1000 on every digit is printed ("segment-1000.mov").
  static std::string segmentFileName(std::int64_t index);
};

}  // namespace vx
