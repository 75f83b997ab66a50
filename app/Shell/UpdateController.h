#pragma once
// Software updates. No update framework ships with Vexmara: updates come with the package. The
// types stay so that a build configured with an https feed and a public key could hand the check to
// one; without both, the "Check for Updates…" item stays disabled and nothing reaches the network.

#include <QString>

class QAction;
class QObject;

namespace vx {

class UpdateController {
 public:
  // The build's feed and key (cache values VEXMARA_UPDATE_FEED and VEXMARA_UPDATE_KEY).
  static UpdateController& shared();

  // True only with a non-empty public key and a feed that is an https URL with a host.
  static bool isConfigured(const QString& feed, const QString& publicKey);
  bool isConfigured() const { return configured_; }
  // Asks the updater for a user-initiated check; nothing without one.
  void checkForUpdates() const;

 private:
  UpdateController();
  bool configured_ = false;
};

// Whether a check can start now, as the updater says; false for good without an updater.
class CheckForUpdatesModel {
 public:
  explicit CheckForUpdatesModel(const UpdateController* updater);
  bool canCheck() const { return canCheck_; }

 private:
  bool canCheck_ = false;
};

namespace CheckForUpdatesButton {
// The menu item "Check for Updates…", enabled while its model can check.
QAction* make(QObject* parent);
}  // namespace CheckForUpdatesButton

}  // namespace vx
