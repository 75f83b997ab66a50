#pragma once
// The settings store of the application: an INI file under $XDG_CONFIG_HOME/Vexmara. One object
// holds the file for the whole application: the model's records, the recorder's defaults and the
// agent consent all go through application().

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

  // The user's file, made on first use on the main thread.
  static QSettingsStore& application();

  std::optional<std::string> data(std::string_view key) const override;
  void setData(std::string_view key, std::string bytes) override;

  // The file the settings live in.
  QString fileName() const { return settings_.fileName(); }
  // The file's other values, as Qt reads and writes them (strings, switches, lists).
  QSettings& settings() { return settings_; }

 private:
  mutable QSettings settings_;
};

}  // namespace vx
