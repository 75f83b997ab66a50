#include "app/Home/PermissionRows.h"

#include <cctype>
#include <memory>

namespace vx::PermissionRows {

PermissionStatus statusOf(const Statuses& statuses, Permission permission) {
  const auto found = statuses.find(permission);
  return found == statuses.end() ? PermissionStatus::notDetermined : found->second;
}

bool isGranted(const Statuses& statuses, Permission permission) {
  return statusOf(statuses, permission) == PermissionStatus::granted;
}

std::vector<OnboardingRow> onboardingRows(const Statuses& statuses, const Reasons& reasons) {
  std::vector<OnboardingRow> rows;
  for (const Permission permission : kAll) {
    const PermissionStatus status = statusOf(statuses, permission);
    OnboardingRow row{permission,
                      std::string(PermissionText::title(permission)),
                      std::string(PermissionText::reason(permission)),
                      PermissionText::isOptional(permission),
                      status == PermissionStatus::granted,
                      std::nullopt};
    // A reason of the system's (no screen-sharing portal installed, no access to the input devices)
    // is nothing the settings can change: that row offers no button.
    const auto reason = reasons.find(permission);
    const bool settingsCannotHelp = !row.isGranted && reason != reasons.end();
    if (settingsCannotHelp) row.reason = reason->second;
    if (!row.isGranted && !settingsCannotHelp) {
      const bool asksFirst = permission == Permission::microphone || permission == Permission::camera;
      row.action =
          asksFirst && status == PermissionStatus::notDetermined ? RowAction::allow : RowAction::openSettings;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string_view title(RowAction action) { return action == RowAction::allow ? kAllow : kOpenSettings; }

OnboardingFooter onboardingFooter(const Statuses& statuses, bool sentToScreenRecording) {
  const bool granted = isGranted(statuses, Permission::screenRecording);
  const bool needsRelaunch = sentToScreenRecording && !granted;
  return OnboardingFooter{needsRelaunch, std::string(needsRelaunch ? kRelaunch : kContinue),
                          needsRelaunch || granted};
}

namespace {

std::string_view toggleSymbol(Permission permission) {
  switch (permission) {
    case Permission::screenRecording:
      return "rectangle.dashed.badge.record";
    case Permission::microphone:
      return "mic";
    case Permission::camera:
      return "video";
    case Permission::accessibility:
      return "keyboard";
  }
  return "circle";
}

}  // namespace

std::string caption(Permission permission, PermissionStatus status, const Reasons& reasons,
                    bool deviceFound) {
  if (!deviceFound && status != PermissionStatus::granted) {
    std::string device(PermissionText::title(permission));
    for (char& c : device) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "Off — no " + device + " found";
  }
  switch (status) {
    case PermissionStatus::granted: {
      std::string reason(PermissionText::reason(permission));
      // The reasons begin with an ASCII capital.
      if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z')
        reason.front() = static_cast<char>(reason.front() - 'A' + 'a');
      return "On — " + reason;
    }
    case PermissionStatus::notDetermined:
      return "Off — not asked yet";
    case PermissionStatus::denied:
      if (const auto reason = reasons.find(permission); reason != reasons.end())
        return "Off — " + reason->second;
      return "Off — turned off in Settings";
  }
  return {};
}

std::vector<ToggleRow> toggleRows(const Statuses& statuses, const Reasons& reasons,
                                  const std::set<Permission>& missingDevices) {
  std::vector<ToggleRow> rows;
  for (const Permission permission : kAll) {
    const PermissionStatus status = statusOf(statuses, permission);
    rows.push_back(ToggleRow{permission, std::string(toggleSymbol(permission)),
                             std::string(PermissionText::title(permission)),
                             permission == Permission::screenRecording,
                             caption(permission, status, reasons, !missingDevices.contains(permission)),
                             status == PermissionStatus::granted});
  }
  return rows;
}

bool showsToggleRelaunch(const Statuses& statuses, bool sentToScreenRecording) {
  return sentToScreenRecording && !isGranted(statuses, Permission::screenRecording);
}

std::vector<FlipStep> flipSteps(Permission permission, bool on, PermissionStatus status) {
  using enum FlipStep;
  if (!on) return {openSettings};
  const bool granted = status == PermissionStatus::granted;
  switch (permission) {
    case Permission::microphone:
    case Permission::camera:
      if (status == PermissionStatus::notDetermined) return {request, refresh};
      return {openSettings};
    case Permission::accessibility:
      if (granted) return {openSettings};
      return {request, refresh, openSettings};
    case Permission::screenRecording:
      // No refresh here: the next poll brings the new status.
      if (granted) return {openSettings};
      return {request, markSentToScreenRecording, openSettings};
  }
  return {};
}

void flip(Permission permission, bool on, PermissionStatus status, const FlipActions& actions,
          std::function<void()> done) {
  runSteps(flipSteps(permission, on, status), permission, actions, std::move(done));
}

std::vector<FlipStep> rowSteps(RowAction action) {
  using enum FlipStep;
  if (action == RowAction::allow) return {request, refresh};
  return {openSettings, request, refresh};
}

void runSteps(std::vector<FlipStep> steps, Permission permission, const FlipActions& actions,
              std::function<void()> done) {
  // Runs from `next` on; a request resumes the walk from its completion.
  struct Walk : std::enable_shared_from_this<Walk> {
    std::vector<FlipStep> steps;
    Permission permission;
    FlipActions actions;
    std::function<void()> done;

    void from(std::size_t next) {
      for (std::size_t i = next; i < steps.size(); ++i) {
        switch (steps[i]) {
          case FlipStep::request:
            if (actions.request) {
              actions.request(permission, [self = shared_from_this(), i] { self->from(i + 1); });
              return;
            }
            break;
          case FlipStep::refresh:
            if (actions.refresh) actions.refresh();
            break;
          case FlipStep::openSettings:
            if (actions.openSettings) actions.openSettings(permission);
            break;
          case FlipStep::markSentToScreenRecording:
            if (actions.markSentToScreenRecording) actions.markSentToScreenRecording();
            break;
        }
      }
      if (done) done();
    }
  };
  auto walk = std::make_shared<Walk>();
  walk->steps = std::move(steps);
  walk->permission = permission;
  walk->actions = actions;
  walk->done = std::move(done);
  walk->from(0);
}

}  // namespace vx::PermissionRows
