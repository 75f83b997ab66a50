#include "app/Shell/CloseGuardInstaller.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Shell/WindowCloseGuard.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

InstallerView::InstallerView(QWidget* window, AppModel& model, Alerter& alerter)
    : QWidget(window), model_(model), alerter_(alerter) {
  setObjectName(QStringLiteral("closeGuardInstaller"));
  setGeometry(0, 0, 0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Qt sends no parent change for the parent given at construction.
  movedIntoWindow();
}

bool InstallerView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange) movedIntoWindow();
  return handled;
}

void InstallerView::movedIntoWindow() {
  if (!parentWidget()) return;
  QWidget* window = this->window();
  // The window's content takes the keyboard first.
  window->setFocusPolicy(Qt::StrongFocus);
  AppModel& model = model_;
  Alerter& alerter = alerter_;
  WindowCloseGuard::install(window, [&model, &alerter](QWidget* closing) {
    return CloseGuardInstaller::shouldClose(closing, model, alerter);
  });
}

namespace CloseGuardInstaller {

InstallerView* placeIn(QWidget* window, AppModel& model, Alerter& alerter) {
  return new InstallerView(window, model, alerter);
}

bool shouldClose(QWidget* window, AppModel& model, Alerter& alerter) {
  if (!*model.document().isUnsaved || !model.document().project->has_value()) return true;
  QPointer<QWidget> guarded(window);
  UnsavedRecordingPrompt::guardLeaving(model, alerter, window, {}, [guarded] {
    // After the close that asked has been refused: Qt ignores a close from within a close.
    QTimer::singleShot(0, guarded, [guarded] {
      if (guarded) WindowCloseGuard::closeUnguarded(guarded);
    });
  });
  return false;
}

}  // namespace CloseGuardInstaller
}  // namespace vx
