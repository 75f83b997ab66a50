#pragma once
// The preview toolbar's items, their menus and what each choice calls, from the open project and
// the crop flag. Choices act at the playhead less the intro card, held to the timeline: the
// model's add operations take timeline time.

#include <optional>
#include <string>
#include <vector>

#include "core/Project/SceneLayout.h"
#include "core/Project/ZoomKind.h"

namespace vx {

struct DemoProject;

struct PreviewToolbarEntry {
  enum class Action { addZoom, autoZoom, layoutCue, divider };
  Action action = Action::divider;
  std::string title;
  std::string symbol;
  ZoomKind zoom = ZoomKind::manual;
  SceneLayout layout = SceneLayout::screenOnly;
  bool operator==(const PreviewToolbarEntry&) const = default;
};

struct PreviewToolbarItem {
  enum class Kind { zoomMenu, cameraMenu, blurMask, crop };
  Kind kind = Kind::zoomMenu;
  std::string symbol;
  std::string help;
  std::optional<std::string> accessible;
  // Accent-coloured (the crop while it is edited).
  bool isOn = false;
  std::vector<PreviewToolbarEntry> menu;
  bool operator==(const PreviewToolbarItem&) const = default;
};

namespace PreviewToolbarMetrics {
inline constexpr double kItemSpacing = 2;
inline constexpr double kPadding = 4;
inline constexpr double kCornerRadius = 8;
inline constexpr double kFillOpacity = 0.92;
inline constexpr double kIconSide = 28;
inline constexpr double kSymbolPoints = 12;
}  // namespace PreviewToolbarMetrics

// The items top to bottom; the camera menu only while the project has a camera recording.
std::vector<PreviewToolbarItem> previewToolbarItems(const DemoProject* project, bool editingCrop);

// The timeline time a toolbar choice acts at, for the playhead `time`.
double previewToolbarActionTime(const DemoProject* project, double time);

}  // namespace vx
