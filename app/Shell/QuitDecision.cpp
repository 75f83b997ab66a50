#include "app/Shell/QuitDecision.h"

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"

namespace vx::QuitDecision {

Facts Facts::of(const AppModel& model) {
  return {.capture = model.recordingRoad().captureState->kind(),
          .exporting = *model.exporting().isExporting,
          .dirty = *model.document().isDirty,
          .unsaved = *model.document().isUnsaved,
          .hasProject = model.document().project->has_value()};
}

std::optional<Alert> question(const Facts& facts) {
  const bool capturing = facts.capture != CaptureState::Kind::idle;
  if (!capturing && !facts.exporting) return std::nullopt;
  return Alert{
      .style = Alert::Style::warning,
      .title = capturing ? QStringLiteral("A recording is in progress. Quit and lose it?")
                         : QStringLiteral("An export is still running. Quit and stop it?"),
      .message = facts.exporting ? QStringLiteral("The video file won't be finished.")
                                 : QStringLiteral("What has been recorded so far won't be kept."),
      .buttons = {QStringLiteral("Keep Working"), QStringLiteral("Quit")},
      .defaultButton = kKeepWorking,
      .escapeButton = kKeepWorking,
  };
}

Plan plan(const Facts& facts) {
  Plan result{.remembersPlace = !facts.dirty};
  if (facts.dirty && !facts.unsaved) {
    result.step = Step::flushThenQuit;
  } else if (facts.unsaved && facts.hasProject) {
    result.step = Step::askAboutUnsaved;
  }
  return result;
}

Alert unwrittenChanges(const QString& reason) {
  QString message = QStringLiteral("Quitting now loses the changes that were not saved.");
  if (!reason.isEmpty()) message = reason + QStringLiteral("\n\n") + message;
  return Alert{
      .style = Alert::Style::warning,
      .title = QStringLiteral("Your changes couldn't be saved."),
      .message = message,
      .buttons = {QStringLiteral("Keep Working"), QStringLiteral("Quit Anyway")},
      .defaultButton = kKeepWorking,
      .escapeButton = kKeepWorking,
      .destructiveButton = kQuit,
  };
}

bool quitsAfterFlush(bool stillDirty) { return !stillDirty; }

}  // namespace vx::QuitDecision
