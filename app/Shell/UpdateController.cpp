#include "app/Shell/UpdateController.h"

#include <QAction>
#include <QUrl>

#ifndef VEXMARA_UPDATE_FEED
#define VEXMARA_UPDATE_FEED ""
#endif
#ifndef VEXMARA_UPDATE_KEY
#define VEXMARA_UPDATE_KEY ""
#endif

namespace vx {

UpdateController& UpdateController::shared() {
  static UpdateController controller;
  return controller;
}

UpdateController::UpdateController()
    : configured_(isConfigured(QStringLiteral(VEXMARA_UPDATE_FEED), QStringLiteral(VEXMARA_UPDATE_KEY))) {}

bool UpdateController::isConfigured(const QString& feed, const QString& publicKey) {
  if (feed.trimmed().isEmpty() || publicKey.trimmed().isEmpty()) return false;
  const QUrl url(feed, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

void UpdateController::checkForUpdates() const {
  // No updater is linked into this build, so there is nothing to ask.
}

CheckForUpdatesModel::CheckForUpdatesModel(const UpdateController* updater) {
  // A configured build would mirror its updater's flag here; this build has no updater.
  (void)updater;
  canCheck_ = false;
}

QAction* CheckForUpdatesButton::make(QObject* parent) {
  auto* action = new QAction(QStringLiteral("Check for Updates\u2026"), parent);
  const UpdateController& controller = UpdateController::shared();
  const CheckForUpdatesModel model(controller.isConfigured() ? &controller : nullptr);
  action->setEnabled(model.canCheck());
  QObject::connect(action, &QAction::triggered, action, [] { UpdateController::shared().checkForUpdates(); });
  return action;
}

}  // namespace vx
