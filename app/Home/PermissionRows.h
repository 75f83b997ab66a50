#pragma once
// The permission lists' view state: the onboarding sheet's rows and footer, the compact switch
// list's rows and captions, and what turning a switch does. A missing status counts as not asked
// yet, and as not granted.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/Permission.h"

namespace vx::PermissionRows {

using Statuses = std::map<Permission, PermissionStatus>;
// Why a denied permission is denied, where the session has more to say than "turned off"
// (PermissionCenter::deniedReason).
using Reasons = std::map<Permission, std::string>;

inline constexpr Permission kAll[] = {Permission::screenRecording, Permission::microphone, Permission::camera,
                                      Permission::accessibility};

PermissionStatus statusOf(const Statuses& statuses, Permission permission);
bool isGranted(const Statuses& statuses, Permission permission);

// --- The onboarding sheet ---

inline constexpr std::string_view kWelcome = "Welcome to Vexmara";
inline constexpr std::string_view kTagline =
    "Record your computer. We add the zooms, cursor, captions and voiceover.";
inline constexpr std::string_view kPrepare = "Let's prepare your computer.";
inline constexpr std::string_view kRelaunchNote =
    "Allowed Screen Recording? The system applies it after Vexmara relaunches.";
inline constexpr std::string_view kPrivacyNote =
    "Your recordings stay on this computer. No account, no upload.";
inline constexpr std::string_view kOptional = "Optional";
inline constexpr std::string_view kAllow = "Allow";
inline constexpr std::string_view kOpenSettings = "Open Settings";
inline constexpr std::string_view kQuit = "Quit";
inline constexpr std::string_view kRelaunch = "Relaunch";
inline constexpr std::string_view kContinue = "Continue";
inline constexpr std::string_view kGrantedSymbol = "checkmark.circle.fill";
inline constexpr std::string_view kMissingSymbol = "circle";
inline constexpr std::string_view kRelaunchSymbol = "arrow.clockwise.circle";

enum class RowAction { allow, openSettings };

struct OnboardingRow {
  Permission permission;
  std::string title;
  std::string reason;
  bool isOptional = false;
  bool isGranted = false;
  // No button once granted.
  std::optional<RowAction> action;

  bool operator==(const OnboardingRow&) const = default;
};

// A denied permission with a reason shows that reason.
std::vector<OnboardingRow> onboardingRows(const Statuses& statuses, const Reasons& reasons = {});
// "Allow" or "Open Settings".
std::string_view title(RowAction action);

struct OnboardingFooter {
  bool needsRelaunch = false;
  // "Relaunch" while a relaunch is needed, else "Continue".
  std::string primaryTitle;
  // "Continue" waits for screen recording; "Relaunch" is always enabled.
  bool primaryEnabled = false;

  bool operator==(const OnboardingFooter&) const = default;
};

OnboardingFooter onboardingFooter(const Statuses& statuses, bool sentToScreenRecording);

// --- The switch list ---

inline constexpr std::string_view kRequired = "Required";
inline constexpr std::string_view kToggleRelaunchNote = "Allowed Screen Recording? Relaunch to apply it.";

struct ToggleRow {
  Permission permission;
  std::string symbol;
  std::string title;
  bool showsRequired = false;
  std::string caption;
  bool isOn = false;

  bool operator==(const ToggleRow&) const = default;
};

// "On — " and the reason starting in lower case; "Off — not asked yet"; "Off — turned off in Settings".
// "Off — " and the reason for a denied permission that has one; for a device the probes found none
// of, "Off — no camera found".
std::string caption(Permission permission, PermissionStatus status, const Reasons& reasons = {},
                    bool deviceFound = true);
std::vector<ToggleRow> toggleRows(const Statuses& statuses, const Reasons& reasons = {},
                                  const std::set<Permission>& missingDevices = {});
bool showsToggleRelaunch(const Statuses& statuses, bool sentToScreenRecording);

// What a switch change does, step by step; each step runs once the one before has finished.
enum class FlipStep {
  // Ask for the permission (a probe here; it takes a moment) and wait for its answer.
  request,
  refresh,
  openSettings,
  markSentToScreenRecording,
};

std::vector<FlipStep> flipSteps(Permission permission, bool on, PermissionStatus status);

// The steps above carried out: `request` is asynchronous and calls its completion on the main thread.
struct FlipActions {
  std::function<void(Permission, std::function<void()> answered)> request;
  std::function<void()> refresh;
  std::function<void(Permission)> openSettings;
  std::function<void()> markSentToScreenRecording;
};

// Runs `flipSteps` for the change with `actions`; `done` (optional) runs after the last step.
void flip(Permission permission, bool on, PermissionStatus status, const FlipActions& actions,
          std::function<void()> done = {});

// The onboarding row's button: "Open Settings" opens them first; then either button requests and
// refreshes.
std::vector<FlipStep> rowSteps(RowAction action);
void runSteps(std::vector<FlipStep> steps, Permission permission, const FlipActions& actions,
              std::function<void()> done = {});

}  // namespace vx::PermissionRows
