#pragma once
// The tray icon's menu and symbol as a table of the capture state.

#include <QString>
#include <vector>

#include "capture/CaptureState.h"

namespace vx::TrayMenu {

enum class Action { none, pause, resume, stop, discard, newRecording, openProjects, quit, separator };

struct Item {
  QString title;
  Action action = Action::none;
  bool operator==(const Item&) const = default;
};

// Top to bottom; an item without an action is a line of text.
std::vector<Item> items(const CaptureState& state, double recordingSeconds);
// The symbol the icon shows.
QString symbol(const CaptureState& state);

}  // namespace vx::TrayMenu
