#pragma once
// The texts and looks of the editor's frame that follow the model: the toolbar's tooltips and
// inspector toggle, the save badge, and the ready sheet's lines.

#include <optional>
#include <string>
#include <vector>

namespace vx {

struct DemoProject;
struct DirectorReport;

namespace EditorChrome {

// Tooltips keep two spaces before the shortcut, in the desktop's form.
inline constexpr const char* kBackTip = "Back to recording";
inline constexpr const char* kUndoShortcut = "Ctrl+Z";
inline constexpr const char* kRedoShortcut = "Ctrl+Shift+Z";
inline constexpr const char* kNewRecordingTip = "New recording  Ctrl+Shift+N";
inline constexpr const char* kVoiceoverTip = "Voiceover";
inline constexpr const char* kExportTip = "Export  Ctrl+E";
inline constexpr const char* kRenameTip = "Rename the project";
inline constexpr const char* kTitlePlaceholder = "Untitled";

// The history's items, named after the edit they step over ("Undo Add Zoom", "Redo Trim Clip"):
// the menu's titles, and the toolbar's tooltips with the shortcut. Plain "Undo" and "Redo" with
// nothing to step over.
std::string undoTitle(const std::optional<std::string>& label);
std::string redoTitle(const std::optional<std::string>& label);
std::string undoTip(const std::optional<std::string>& label);
std::string redoTip(const std::optional<std::string>& label);

struct InspectorToggle {
  std::string symbol;
  std::string tip;
  bool isActive = false;
};
InspectorToggle inspectorToggle(bool showsInspector);

struct SaveBadge {
  enum class Dot { warning, success };
  Dot dot = Dot::success;
  std::string text;
};
SaveBadge saveBadge(bool isDirty, bool isUnsaved);

// The ready sheet's note for a recording whose pointer the desktop drew into the picture.
inline constexpr const char* kNoPointerTrackNote =
    "Your desktop drew the pointer into the video without telling where it was, so this recording "
    "has no pointer track: its clicks have no place for Auto Polish to zoom to, and the pointer can't "
    "be smoothed or restyled.";
// The same for a recording that had no clicks to record: its input could not be read.
inline constexpr const char* kNoPointerTrackNoInputNote =
    "Your desktop drew the pointer into the video without telling where it was, so this recording "
    "has no pointer track: the pointer can't be smoothed or restyled.";

// The note for zooms made where the pointer stopped and the screen changed beside it, on a desktop
// that keeps clicks from other programs.
inline constexpr const char* kZoomsFromWorkNote =
    "Your desktop doesn't let apps see clicks, so the zooms come from where the work happened: where "
    "the pointer stopped and the screen changed beside it.";

struct ReadyLines {
  std::vector<std::string> summary;      // empty without a report
  std::optional<std::string> warning;  // the capture's warning, only with a project
  // For a recording made with the pointer drawn in, never for one that merely has no samples; it
  // speaks of clicks only where they could be recorded. For one whose zooms were made from the
  // moments of work its pictures show, since it has no clicks.
  std::optional<std::string> pointerNote;
};
ReadyLines readyLines(const std::optional<DirectorReport>& report, const DemoProject* project);

}  // namespace EditorChrome

}  // namespace vx
