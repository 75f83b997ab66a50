#pragma once
// The canvas inspector's "Crop" panel: how much of the recording is kept, whether "Reset" shows or
// is enabled, and the reset itself. Crop editing is the preview's mode, switched by the panel.

#include <optional>
#include <string>

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasCropState {

inline constexpr const char* kEditingHint =
    "Drag the frame on the preview to keep only part of the recording.";

struct View {
  std::string status;  // "Keeping 50% × 75%", or "Whole recording"
  // Outside editing "Reset" is shown only with a crop; while editing it is shown, enabled only with one.
  bool hasCrop = false;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);
void reset(OpenDocument& document);

}  // namespace CanvasCropState

}  // namespace vx
