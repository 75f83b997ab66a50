#pragma once
// What the transport bar shows and does, from the open project, the playhead and whether the
// preview plays: its symbols, texts, help and accessible names, and where "Go to end" seeks.

#include <optional>
#include <string>

namespace vx {

struct DemoProject;

struct TransportBarState {
  std::string playSymbol;      // "play.fill" / "pause.fill"
  std::string playHelp;        // "Play  Space" / "Pause  Space"
  std::string playAccessible;  // "Play" / "Pause"
  std::string timeText;        // the playhead with hundredths
  std::string frameHelp;       // "Frame N at F fps"
  std::string durationText;    // "/ " and the presentation's length
  std::optional<std::string> formatText;  // "1920 × 1080 · 60 fps" while a project is open
  double goToEndTime = 0;

  bool operator==(const TransportBarState&) const = default;
};

namespace TransportBarMetrics {
inline constexpr const char* kGoToStart = "Go to start";
inline constexpr const char* kGoToEnd = "Go to end";
inline constexpr const char* kGoToStartSymbol = "backward.end.fill";
inline constexpr const char* kGoToEndSymbol = "forward.end.fill";
inline constexpr double kSpacing = 12;
inline constexpr double kHorizontalPadding = 16;
inline constexpr double kVerticalPadding = 8;
}  // namespace TransportBarMetrics

TransportBarState transportBarState(const DemoProject* project, double time, bool isPlaying);

}  // namespace vx
