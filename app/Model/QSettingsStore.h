#pragma once
// The settings store of the application: an INI file under $XDG_CONFIG_HOME/Vexmara.

#include <QSettings>
#include <QString>

#include "appmodel/SettingsStore.h"

namespace vx {

// Main thread only, like the model that writes it.
class QSettingsStore final : public SettingsStore {
 public:
  // The user's file, "Vexmara/Vexmara.ini" in the configuration folder.
  QSettingsStore();
  // The INI file at `path` (tests).
  explicit QSettingsStore(const QString& path);

  std::optional<std::string> data(std::string_view key) const override;
  void setData(std::string_view key, std::string bytes) override;

  // The file the settings live in.
  QString fileName() const { return settings_.fileName(); }

 private:
  mutable QSettings settings_;
};

}  // namespace vx
