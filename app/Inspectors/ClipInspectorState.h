#pragma once
// What the clip inspector shows for one clip of the timeline and what its controls commit.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "core/Project/VideoClip.h"
#include "core/Util/UUID.h"

namespace vx {

class OpenDocument;
class EditorPreview;
struct DemoProject;

namespace ClipInspectorState {

inline constexpr std::array<double, 4> kSpeedPresets = {0.5, 1.0, 1.5, 2.0};
inline constexpr double kMinimumRate = 0.25;
inline constexpr double kMaximumRate = 4.0;

// The labels of the rows the inspector reaches again.
inline constexpr std::string_view kMute = "Mute this clip";
inline constexpr std::string_view kRate = "Rate";

inline constexpr const char* kMissingTitle = "Clip not found";
inline constexpr const char* kMissingMessage = "It may have been deleted.";

struct View {
  // The first clip with the id; none when no project is open or the clip has gone.
  std::optional<VideoClip> clip;
  std::string range;     // "0:05 – 0:12"
  std::string length;    // "7.50s"
  std::string headroom;  // "1.5s available before, 0.0s after"
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project, const UUID& clipID);

std::string rateText(double rate);       // two significant digits: "1.3×"
std::string presetTitle(double preset);  // "1×" for 1, else as rateText

}  // namespace ClipInspectorState

namespace ClipEdits {

// Mutes or unmutes the clip.
CustomBinding<bool> mute(OpenDocument& document, const UUID& clipID);
// The clip's speed through the document's retiming.
CustomBinding<double> rate(OpenDocument& document, const UUID& clipID);
// Splits the timeline where the playhead shows it: the playhead is presentation time, so an intro
// card's length comes off first.
void splitAtPlayhead(OpenDocument& document, const EditorPreview& preview);
// Ripple-deletes the clip's span as drawn, then clears the selection.
void deleteClip(OpenDocument& document, const VideoClip& snapshot);
// Hands the pane back to the tool's inspector.
void done(OpenDocument& document);

// The rows of the "Clip" panel under its range and length, and of the "Speed" panel above its
// presets.
std::vector<InspectorRows::Row> clipRows(OpenDocument& document, const UUID& clipID);
std::vector<InspectorRows::Row> speedRows(OpenDocument& document, const UUID& clipID);

}  // namespace ClipEdits

}  // namespace vx
