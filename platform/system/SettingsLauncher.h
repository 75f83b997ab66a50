#pragma once
// Opens the desktop's own settings application, where the desktop has one.

#include <expected>
#include <string>
#include <string_view>

namespace vx {

class SettingsLaunchError {
 public:
  enum class Kind {
    // None of the known settings applications is installed.
    noSettingsApplication,
    // One was found but could not be started; the detail is the system's reason.
    startFailed,
  };

  static SettingsLaunchError noSettingsApplication() {
    return SettingsLaunchError(Kind::noSettingsApplication);
  }
  static SettingsLaunchError startFailed(std::string reason) {
    return SettingsLaunchError(Kind::startFailed, std::move(reason));
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const SettingsLaunchError&) const = default;

 private:
  explicit SettingsLaunchError(Kind kind, std::string detail = {})
      : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

namespace SettingsLauncher {

// Starts GNOME Settings on `gnomePanel` ("privacy"), else KDE's System Settings, looked up along
// `searchPath` (a PATH-style list). The program gets its arguments as a list, never through a shell,
// and runs on by itself, detached (DetachedSpawn); its exit is collected in the background.
std::expected<void, SettingsLaunchError> open(std::string_view gnomePanel, std::string_view searchPath);
// The same along this process's PATH.
std::expected<void, SettingsLaunchError> open(std::string_view gnomePanel);

}  // namespace SettingsLauncher
}  // namespace vx
