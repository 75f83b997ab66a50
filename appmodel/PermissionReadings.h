#pragma once
// What the model last read of the permissions: each one's status, why denied ones are denied, and
// which devices are not there at all; read at launch, again on a refresh, and the ones a launch
// leaves out later in the background. Main thread only.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "appmodel/MainHandoff.h"
#include "appmodel/Observable.h"
#include "capture/Permission.h"

namespace vx {

class SerialQueue;

class PermissionReadings {
 public:
  // Where the readings come from; each empty one falls back to the system's probes
  // (AppModelServices.h says how).
  struct Probes {
    std::function<PermissionStatus(Permission)> permissionStatus;
    std::function<std::map<Permission, PermissionStatus>()> firstPermissions;
    std::function<bool(Permission)> deviceFound;
  };

  // Reads nothing yet; deferred readings are made on `background` and written through `toMain`.
  PermissionReadings(Probes probes, SerialQueue& background, MainHandoff toMain)
      : probes_(std::move(probes)), background_(background), toMain_(std::move(toMain)) {}

  // Compared when a whole map is assigned; refreshPermissions() writes entry by entry, each write
  // telling the observers.
  Observable<std::map<Permission, PermissionStatus>> permissionStatus;
  // Why denied permissions are denied, where the session says more than their status (a Wayland
  // session's input devices); written with the statuses.
  Observable<std::map<Permission, std::string>> permissionReasons;
  // The permissions whose device the probes found none of (no camera), read with the statuses.
  Observable<std::set<Permission>> missingDevices;

  // The current state of one permission, read without asking.
  PermissionStatus permissions(Permission permission) const;
  // Reads every permission, in Permission order, into `permissionStatus`; each write notifies.
  void refreshPermissions();
  // Reads, on the background queue, the permissions the first reading left out (a launch leaves out
  // the microphone's, whose probe loads the sound server's libraries), and writes them on the main
  // thread unless a refresh has read them since. The application asks once its first window is
  // drawn; until then `permissionStatus` has no entry for them.
  void readDeferredPermissions();
  // The permissions `permissionStatus` has no entry for yet.
  std::set<Permission> unreadPermissions() const;

 private:
  // Writes `read` into `permissionStatus` entry by entry, each denied one's reason before.
  void writePermissions(const std::map<Permission, PermissionStatus>& read);

  Probes probes_;
  SerialQueue& background_;
  const MainHandoff toMain_;
};

}  // namespace vx
