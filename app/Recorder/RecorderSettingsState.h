#pragma once
// What the recorder settings popover offers: the choice tables of the next recording and of the
// camera bubble, the Size segment a dragged bubble side shows, and the "Mic Mode…" button, which
// opens the desktop's sound settings on their input devices where those are installed.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Project/CameraShape.h"
#include "core/Project/DemoMode.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"

namespace vx::RecorderSettings {

template <class T>
using Choices = std::vector<std::pair<T, std::string>>;

inline const Choices<int>& frameRates() {
  static const Choices<int> choices = {{30, "30"}, {60, "60"}};
  return choices;
}
// The longest side a recording may have, offered up to the screen's own size: the caps below the
// screen's long side, then the screen's own size, which keeps every pixel (stored as the settings'
// own default, 7680, so that a larger screen later keeps its pixels too). Nothing larger than the
// screen is offered, since a recording is never scaled up. `screen` is the largest display's size
// in pixels.
inline constexpr int kKeepsEveryPixel = 7680;
Choices<int> qualities(Size2 screen);
// The choice that shows for the stored longest side on that screen: a cap at or above the
// screen's long side keeps every pixel there.
int shownQuality(int maxDimension, Size2 screen);
inline const Choices<int>& countdowns() {
  static const Choices<int> choices = {{0, "Off"}, {3, "3s"}, {5, "5s"}};
  return choices;
}
inline const Choices<double>& sizes() {
  static const Choices<double> choices = {{120, "S"}, {180, "M"}, {260, "L"}, {360, "XL"}};
  return choices;
}
// The shapes offered; the whole-frame shape is not one of them.
inline const std::vector<CameraShape>& shapes() {
  static const std::vector<CameraShape> choices = {CameraShape::circle, CameraShape::roundedSquare,
                                                   CameraShape::square, CameraShape::wide};
  return choices;
}

inline constexpr const char* kCameraNote =
    "Used for every recording. You can also drag the bubble's corner to resize it, before or during recording.";
inline constexpr const char* kCleanVoiceLabel = "Clean voice while recording";
inline constexpr const char* kCleanVoiceSubtitle = "On-device noise suppression (WebRTC audio processing)";
inline constexpr const char* kMicModeNote = "The sound settings choose the microphone and its level.";
inline constexpr const char* kMicModeTitle = "Mic Mode…";
inline constexpr const char* kMicModeHelp = "Open the sound settings' input devices";
inline constexpr const char* kMicModeMissingHelp =
    "The sound settings (pavucontrol) are not installed, so the microphone's input can't be opened from here.";
// The sound settings' program, and its arguments for the input devices tab.
inline constexpr const char* kSoundSettingsProgram = "pavucontrol";
inline const std::vector<std::string>& soundSettingsArguments() {
  static const std::vector<std::string> arguments = {"pavucontrol", "--tab=4"};
  return arguments;
}

// The Size choice nearest to `side`; a tie goes to the smaller size (150 shows S, 220 shows M).
double nearestSize(double side);

struct MicModeButton {
  bool isEnabled = false;
  std::string tooltip;
  bool operator==(const MicModeButton&) const = default;
};
// `program`: where the sound settings are installed, none when they are not.
MicModeButton micModeButton(const std::optional<std::filesystem::path>& program);
// The sound settings' program along `searchPath` (a PATH-style list; absent: $PATH).
std::optional<std::filesystem::path> findSoundSettings(std::optional<std::string> searchPath = std::nullopt);

// Where the popover goes: centred above `anchorTop` (the gear's top centre), kept on `free` (the
// screen's free area); on a screen lower than its rows, as high as the screen, and they scroll.
struct PopoverPlacement {
  RectF frame;
  bool scrolls = false;
  bool operator==(const PopoverPlacement&) const = default;
};
PopoverPlacement popoverPlacement(PointF anchorTop, double width, double contentHeight, double gap,
                                  const RectF& free);

}  // namespace vx::RecorderSettings
