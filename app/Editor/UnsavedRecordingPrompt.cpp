#include "app/Editor/UnsavedRecordingPrompt.h"

#include "app/DesignSystem/Alerter.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"

namespace vx::UnsavedRecordingPrompt {

namespace {
constexpr int kSave = 0;
constexpr int kDelete = 1;
constexpr int kCancel = 2;
}  // namespace

Alert alert(const QString& name) {
  return Alert{
      .style = Alert::Style::warning,
      .title = QStringLiteral("Keep \u201c") + name + QStringLiteral("\u201d?"),
      .message = QStringLiteral("This recording has not been saved. Delete removes the project with its "
                                "recording and edits; videos you exported stay where you saved them."),
      .buttons = {QStringLiteral("Save"), QStringLiteral("Delete"), QStringLiteral("Cancel")},
      .defaultButton = kSave,
      .escapeButton = kCancel,
      .destructiveButton = kDelete,
  };
}

Choice choiceFor(int index) {
  switch (index) {
    case kSave:
      return Choice::keep;
    case kDelete:
      return Choice::discard;
    default:
      return Choice::cancel;
  }
}

void ask(Alerter& alerter, const QString& name, QWidget* window, std::function<void(Choice)> then) {
  alerter.show(alert(name), window, [then = std::move(then)](int index) { then(choiceFor(index)); });
}

void guardLeaving(AppModel& model, Alerter& alerter, QWidget* window, std::function<void()> orCancel,
                  std::function<void()> then) {
  if (!*model.document().isUnsaved || !model.document().project->has_value()) {
    then();
    return;
  }
  const QString name = QString::fromStdString((*model.document().project)->name);
  ask(alerter, name, window,
      [&model, orCancel = std::move(orCancel), then = std::move(then)](Choice choice) mutable {
        switch (choice) {
          case Choice::keep:
            model.projectFiles().keepProject(
                [orCancel = std::move(orCancel), then = std::move(then)](bool kept) {
                  if (kept) {
                    then();
                  } else if (orCancel) {
                    orCancel();
                  }
                });
            return;
          case Choice::discard:
            model.projectFiles().discardProject();
            then();
            return;
          case Choice::cancel:
            if (orCancel) orCancel();
            return;
        }
      });
}

}  // namespace vx::UnsavedRecordingPrompt
