#pragma once
// The ranges outside which a patched value would break the editor, the preview or the export even
// though it reads as the right type: picture sizes, frame rates, speeds and durations, and the
// custom words and patterns a scan would otherwise leave out. Values that
// the document's reader already brings into range (zoom scales, title-card lengths) need no check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ProjectFieldLimits {

// Pixels of the canvas and the export, as the export tool takes them.
constexpr std::int64_t kSmallestPicture = 64;
constexpr std::int64_t kLargestPicture = 7680;
// Pixels of the recorded picture; a cropped picture is at least 2 × 2.
constexpr std::int64_t kSmallestSource = 2;
constexpr std::int64_t kSlowestFrameRate = 1;
constexpr std::int64_t kFastestFrameRate = 120;

// The first value under the top-level `key` that is out of its range, as a sentence that names its
// path ("overlays.2.duration must be at least 0.1 s."); nothing when all are in range or the key has no
// limits.
std::optional<std::string> violation(const DemoProject& project, std::string_view key);

}  // namespace vx::ProjectFieldLimits
