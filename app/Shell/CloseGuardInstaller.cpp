#include "app/Shell/CloseGuardInstaller.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/Shell/UnsavedRecordingPrompt.h"
#include "app/Shell/WindowCloseGuard.h"
#include "appmodel/AppModel.h"

namespace vx::CloseGuardInstaller {

void install(QWidget* window, AppModel& model, Alerter& alerter) {
  window->setFocusPolicy(Qt::StrongFocus);
  WindowCloseGuard::install(window, [&model, &alerter](QWidget* closing) {
    if (!*model.isUnsaved || !model.project->has_value()) return true;
    QPointer<QWidget> guarded(closing);
    UnsavedRecordingPrompt::guardLeaving(model, alerter, closing, {}, [guarded] {
      // After the close that asked has been refused: Qt ignores a close from within a close.
      QTimer::singleShot(0, guarded, [guarded] {
        if (guarded) WindowCloseGuard::closeUnguarded(guarded);
      });
    });
    return false;
  });
}

}  // namespace vx::CloseGuardInstaller
