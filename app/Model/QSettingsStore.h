#pragma once
// The settings store of the application: an INI file under $XDG_CONFIG_HOME/Vexmara. One object
// holds the file for the whole application: the model's records, the recorder's defaults and the
// agent consent all go through application().

#include <QSettings>
#include <QString>

#include <filesystem>
#include <optional>

#include "appmodel/Notice.h"
#include "appmodel/SettingsStore.h"

namespace vx {

// Main thread only, like the model that writes it.
class QSettingsStore final : public SettingsStore {
 public:
  // The user's file, "Vexmara/Vexmara.ini" in the configuration folder. Something there that is
  // not a regular file (a FIFO, whose open would wait for ever, a folder, a device), or a file far
  // larger than any the application writes (Qt would hold it in memory twice over while the launch
  // waits), is set aside first and the settings start from their defaults.
  QSettingsStore();
  // The INI file at `path` (tests).
  explicit QSettingsStore(const QString& path);

  // The user's file, made on first use on the main thread.
  static QSettingsStore& application();

  std::optional<std::string> data(std::string_view key) const override;
  void setData(std::string_view key, std::string bytes) override;

  // The file the settings live in.
  QString fileName() const { return settings_.fileName(); }
  // Where the file that was no regular file went as the store was made; its own path when it could
  // not be moved (the settings then live in memory only).
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // The notice to give of that, in the system's words.
  std::optional<Notice> setAsideNotice() const;
  static constexpr std::string_view kSetAsideTitle = "The settings couldn't be read";
  // The settings the application writes stay within some kilobytes.
  static constexpr off_t kLargestFile = off_t{4} << 20;
  // The file's other values, as Qt reads and writes them (strings, switches, lists).
  QSettings& settings() { return settings_; }

 private:
  // Made before the settings, which open the file.
  std::filesystem::path file_;
  std::optional<std::filesystem::path> setAside_;
  mutable QSettings settings_;
};

}  // namespace vx
