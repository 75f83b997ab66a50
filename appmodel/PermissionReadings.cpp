#include "appmodel/PermissionReadings.h"

#include <utility>

#include "capture/PermissionCenter.h"
#include "capture/PermissionSurvey.h"
#include "core/Util/EnumTable.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

PermissionStatus PermissionReadings::permissions(Permission permission) const {
  if (probes_.permissionStatus) return probes_.permissionStatus(permission);
  return PermissionCenter().status(permission);
}

void PermissionReadings::refreshPermissions() {
  std::set<Permission> missing;
  for (const Permission permission : allCases<Permission>()) {
    const bool found = probes_.deviceFound        ? probes_.deviceFound(permission)
                       : probes_.permissionStatus ? true
                                                  : PermissionCenter().deviceFound(permission);
    if (!found) missing.insert(permission);
  }
  // Set before the statuses, whose observers read it.
  missingDevices.set(std::move(missing));
  std::map<Permission, PermissionStatus> read;
  if (probes_.permissionStatus) {
    for (const Permission permission : allCases<Permission>()) read[permission] = permissions(permission);
  } else if (probes_.firstPermissions) {
    read = probes_.firstPermissions();
    probes_.firstPermissions = nullptr;
  } else {
    read = PermissionSurvey().take();
  }
  writePermissions(read);
}

void PermissionReadings::readDeferredPermissions() {
  const std::set<Permission> unread = unreadPermissions();
  if (unread.empty()) return;
  background_.async([toMain = toMain_, this, unread] {
    std::map<Permission, PermissionStatus> read;
    const PermissionCenter center;
    for (const Permission permission : unread) read[permission] = center.status(permission);
    toMain([this, read = std::move(read)]() mutable {
      // A refresh since read them later than this did.
      std::erase_if(read, [this](const auto& entry) { return permissionStatus->contains(entry.first); });
      writePermissions(read);
    });
  });
}

std::set<Permission> PermissionReadings::unreadPermissions() const {
  std::set<Permission> unread;
  for (const Permission permission : allCases<Permission>()) {
    if (!permissionStatus->contains(permission)) unread.insert(permission);
  }
  return unread;
}

void PermissionReadings::writePermissions(const std::map<Permission, PermissionStatus>& read) {
  std::map<Permission, std::string> reasons = permissionReasons.get();
  for (const auto& [permission, status] : read) {
    reasons.erase(permission);
    // Injected statuses come with no reasons.
    if (status == PermissionStatus::denied && !probes_.permissionStatus) {
      if (auto reason = PermissionCenter().deniedReason(permission)) reasons[permission] = std::move(*reason);
    }
  }
  // Before the statuses, whose observers read them.
  permissionReasons.set(std::move(reasons));
  for (const auto& [permission, status] : read) {
    permissionStatus.mutate([&](auto& statuses) { statuses[permission] = status; });
  }
}

}  // namespace vx
