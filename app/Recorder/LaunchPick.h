#pragma once
// The launch arguments that pick a source and may start and stop a recording by themselves:
// "--pick display|window[:front]|area[:x,y,w,h]", "--aspect <name or raw value>", "--autostart" and
// "--autostop <seconds>".

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Recorder/PickingState.h"
#include "core/Util/AspectLock.h"
#include "core/Util/RectF.h"

namespace vx {

struct LaunchPick {
  // Autostart starts the selection this long after launch.
  static constexpr double kAutostartDelaySeconds = 0.8;
  // The capture state is looked at this often until the recording runs.
  static constexpr double kAutostopPollSeconds = 0.1;
  // The longest stop delay; a longer one is this.
  static constexpr double kLongestAutostopSeconds = 24 * 60 * 60;

  PickMode kind = PickMode::display;
  // What followed "kind:", when anything did.
  std::optional<std::string> detail;
  // The lock "--aspect" names, by display name or raw value (exact, case-sensitive).
  std::optional<AspectLock> aspect;
  bool autostart = false;
  // With autostart: seconds from the recording state to the stop. Absent for a missing, unreadable,
  // negative or non-finite value; at most a day.
  std::optional<double> autostopSeconds;

  // "area:x,y,w,h": the four numbers, empty pieces left out and pieces that are no number dropped.
  // None unless exactly four finite numbers remain with a width and a height above 0.
  std::optional<RectF> area() const;
  // "window:front".
  bool picksFrontWindow() const { return kind == PickMode::window && detail == "front"; }

  bool operator==(const LaunchPick&) const = default;
};

namespace LaunchPicks {

// The launch's pick; none without a "--pick" value or with a kind that is none of the three words.
std::optional<LaunchPick> parse(std::span<const std::string> arguments);
// A decimal number as standard floating-point text, all of `text`; none otherwise.
std::optional<double> number(std::string_view text);

}  // namespace LaunchPicks
}  // namespace vx
