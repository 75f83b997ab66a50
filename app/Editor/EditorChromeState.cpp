#include "app/Editor/EditorChromeState.h"

#include <algorithm>

#include "core/Director/DirectorReport.h"
#include "core/Project/DemoProject.h"

namespace vx::EditorChrome {

namespace {

std::string historyTitle(std::string verb, const std::optional<std::string>& label) {
  if (label && !label->empty()) verb += " " + *label;
  return verb;
}

}  // namespace

std::string undoTitle(const std::optional<std::string>& label) { return historyTitle("Undo", label); }
std::string redoTitle(const std::optional<std::string>& label) { return historyTitle("Redo", label); }
std::string undoTip(const std::optional<std::string>& label) {
  return undoTitle(label) + "  " + kUndoShortcut;
}
std::string redoTip(const std::optional<std::string>& label) {
  return redoTitle(label) + "  " + kRedoShortcut;
}

InspectorToggle inspectorToggle(bool showsInspector) {
  if (showsInspector) return {"sidebar.left", "Hide controls", true};
  return {"sidebar.leading", "Show controls", false};
}

SaveBadge saveBadge(bool isDirty, bool isUnsaved) {
  if (isDirty) return {SaveBadge::Dot::warning, "Saving"};
  if (isUnsaved) return {SaveBadge::Dot::warning, "Not saved"};
  return {SaveBadge::Dot::success, "Saved"};
}

ReadyLines readyLines(const std::optional<DirectorReport>& report, const DemoProject* project) {
  ReadyLines lines;
  if (report) lines.summary = report->summaryLines();
  if (project) lines.warning = project->metadata.health.warning();
  if (project && project->metadata.cursorEmbedded) {
    // Clicks come with the keys from one input monitor: without it the recording has neither.
    const bool hadInput = project->metadata.health.keyboardCaptured.value_or(true);
    lines.pointerNote = hadInput ? kNoPointerTrackNote : kNoPointerTrackNoInputNote;
  }
  if (project && report && report->zoomsAdded > 0 &&
      std::ranges::any_of(project->metadata.clicks, &ClickEvent::isInferred)) {
    lines.pointerNote = kZoomsFromWorkNote;
  }
  return lines;
}

}  // namespace vx::EditorChrome
