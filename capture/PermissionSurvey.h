#pragma once
// Every permission's state, asked of the system at once: each probe asks a different server (the
// display, the sound server, the device folder), so a reading waits for the slowest of them rather
// than for each in turn. A launch begins one before the toolkit starts and reads it once the
// model is made; it leaves out the microphone's, read once the first window is drawn.

#include <future>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "capture/Permission.h"
#include "capture/PermissionCenter.h"

namespace vx {

class PermissionSurvey {
 public:
  // Readings made elsewhere, in place of the survey's own probe of those permissions.
  using Given = std::map<Permission, std::future<PermissionStatus>>;

  // Starts each probe `given` does not hold on a thread of its own, but those `leftOut`.
  explicit PermissionSurvey(PermissionCenter center = {}, Given given = {},
                            std::set<Permission> leftOut = {});
  PermissionSurvey(PermissionSurvey&&) noexcept = default;
  PermissionSurvey& operator=(PermissionSurvey&&) noexcept = default;

  // Waits for the probes; every permission's state but those left out, in Permission order. Once only.
  std::map<Permission, PermissionStatus> take();

 private:
  std::vector<std::pair<Permission, std::future<PermissionStatus>>> asked_;
};

}  // namespace vx
