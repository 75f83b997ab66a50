#include "capture/PermissionSurvey.h"

#include "core/Util/EnumTable.h"

namespace vx {

PermissionSurvey::PermissionSurvey(PermissionCenter center, Given given, std::set<Permission> leftOut) {
  for (const Permission permission : allCases<Permission>()) {
    if (leftOut.contains(permission)) continue;
    if (auto reading = given.find(permission); reading != given.end()) {
      asked_.emplace_back(permission, std::move(reading->second));
      continue;
    }
    asked_.emplace_back(permission, std::async(std::launch::async,
                                               [center, permission] { return center.status(permission); }));
  }
}

std::map<Permission, PermissionStatus> PermissionSurvey::take() {
  std::map<Permission, PermissionStatus> read;
  for (auto& [permission, status] : asked_) read[permission] = status.get();
  asked_.clear();
  return read;
}

}  // namespace vx
