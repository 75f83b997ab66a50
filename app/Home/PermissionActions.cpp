#include "app/Home/PermissionActions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "appmodel/PermissionReadings.h"
#include "capture/PermissionCenter.h"

namespace vx::PermissionActions {

PermissionRows::FlipActions system(PermissionReadings& readings, QObject* guard) {
  PermissionRows::FlipActions actions;
  actions.request = [pointer = QPointer<QObject>(guard)](Permission permission,
                                                         std::function<void()> answered) {
    QThreadPool::globalInstance()->start([pointer, permission, answered = std::move(answered)] {
      (void)PermissionCenter().request(permission);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [pointer, answered] {
            if (pointer) answered();
          },
          Qt::QueuedConnection);
    });
  };
  actions.refresh = [&readings] { readings.refreshPermissions(); };
  // Where the desktop has no settings application, nothing opens.
  actions.openSettings = [](Permission permission) { (void)PermissionCenter().openSettings(permission); };
  return actions;
}

}  // namespace vx::PermissionActions
