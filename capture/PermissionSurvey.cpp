#include "capture/PermissionSurvey.h"

#include "core/Util/EnumTable.h"

namespace vx {

PermissionSurvey::PermissionSurvey(PermissionCenter center) {
  for (const Permission permission : allCases<Permission>())
    asked_.emplace_back(permission, std::async(std::launch::async,
                                               [center, permission] { return center.status(permission); }));
}

std::map<Permission, PermissionStatus> PermissionSurvey::take() {
  std::map<Permission, PermissionStatus> read;
  for (auto& [permission, status] : asked_) read[permission] = status.get();
  asked_.clear();
  return read;
}

}  // namespace vx
