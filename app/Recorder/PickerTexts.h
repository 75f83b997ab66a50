#pragma once
// What the selection overlays say and the start card they share.

#include <optional>
#include <string>
#include <string_view>

namespace vx::PickerTexts {

inline constexpr std::string_view kDisplayHint = "Move here to record this display";
inline constexpr std::string_view kWindowHint = "Click a window to record it";
inline constexpr std::string_view kStartRecording = "Start recording";
inline constexpr std::string_view kStartFootnote = "Return to start · Esc to cancel";
inline constexpr std::string_view kFillScreen = "Fill screen";

}  // namespace vx::PickerTexts

namespace vx {

// What a start card names: a symbol, a title and an optional second line, shown verbatim.
struct StartCardContent {
  std::string icon{};
  std::string title{};
  std::optional<std::string> detail{};
  bool operator==(const StartCardContent&) const = default;
};

}  // namespace vx
