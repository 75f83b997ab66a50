#pragma once
// The timeline's texts: the header's, the labels drawn on blocks, the help texts of shots,
// markers, silences and redaction bars, and the titles of the menus.

#include <string>
#include <string_view>

#include "core/Director/CameraDirector/CameraShot.h"
#include "core/Project/CameraMove.h"
#include "core/Project/OverlayKind.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/ZoomEvent.h"
#include "core/Project/ZoomKind.h"

namespace vx {
struct RedactionTrack;
}  // namespace vx

namespace vx::TimelineLabels {

inline constexpr std::string_view kTitle = "TIMELINE";
inline constexpr std::string_view kSplit = "Split";
inline constexpr std::string_view kSplitHelp = "Split the clip at the playhead";
inline constexpr std::string_view kAddZoom = "Add zoom";
inline constexpr std::string_view kAddZoomHelp =
    "Click for a manual zoom; open the menu for Follow, Glass Loupe or Auto";
inline constexpr std::string_view kAutoZoom = "Auto zoom from clicks";
inline constexpr std::string_view kZoomOutHelp = "Show more of the timeline";
inline constexpr std::string_view kZoomOutName = "Zoom timeline out";
inline constexpr std::string_view kZoomInHelp = "Show the timeline in more detail";
inline constexpr std::string_view kZoomInName = "Zoom timeline in";

inline constexpr std::string_view kPinHelp = "Pin the camera's position at the playhead";
inline constexpr std::string_view kDirectHelp = "Direct camera: let the AI director lay out the camera";
inline constexpr std::string_view kLeadingHandleHelp = "Drag to change when it starts";
inline constexpr std::string_view kTrailingHandleHelp = "Drag to change when it ends";
inline constexpr std::string_view kMuted = "muted";

// A ruler tick's label: "0:05", "1:02:05"; with `fractions` (ticks less than a second apart) also
// the hundredths, so that two ticks of one second never read alike ("0:09.50").
std::string tick(double seconds, bool fractions);
// A clip's speed as drawn on it and offered in its menu: "0.5×", "2×".
std::string speed(double speed);
// The Speed submenu's item: "Normal" for 1, else the speed.
std::string speedItem(double speed);
// The zoom block's label: "Loupe 1.5×", "Follow 2.0×", "1.65×".
std::string zoomLabel(const ZoomEvent& event);
// The add-zoom menu's item for a kind: "Manual zoom", "Follow zoom", "Glass Loupe".
std::string zoomMenuItem(ZoomKind kind);
// The scene's name on a shot block ("Split") and in its menu and help ("Split screen").
std::string_view shotLabel(SceneLayout scene);
std::string_view shotTitle(SceneLayout scene);
// "Split screen · 0:04–0:09", then a line with the director's reason when it gave one.
std::string shotHelp(const CameraShot& shot);
// "Camera → Bottom Right · 0:07", or "custom spot" for a free position.
std::string moveHelp(const CameraMove& move);
// "Silence — 0:02".
std::string silenceHelp(double duration);
// "Email: a•••@b.c".
std::string redactionLabel(const RedactionTrack& track);
// "Delete blur".
std::string regionDeleteItem(const OverlayKind& kind);

}  // namespace vx::TimelineLabels
