#include "app/Model/QSettingsStore.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QVariant>

#include <fmt/format.h>

#include "app/DesignSystem/QtText.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/FreeName.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// Where Qt keeps an INI file of the user's scope: "$XDG_CONFIG_HOME/Vexmara/Vexmara.ini". Not
// asked of a QSettings, whose making already opens the file.
fs::path userFile() {
  return fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
         "Vexmara" / "Vexmara.ini";
}

// What stands at `file` when it is not a regular file of a size the application writes (nothing
// there is fine): moved aside so that Qt never opens it; `file` itself when it stays.
std::optional<fs::path> setAsideUnlessRegular(const fs::path& file) {
  const auto opened = AtomicFile::openRegularFile(file);
  if (opened ? opened->second.st_size <= QSettingsStore::kLargestFile
             : opened.error() == std::errc::no_such_file_or_directory ||
                   opened.error() == std::errc::permission_denied)
    return std::nullopt;
  auto moved = FreeName::moveAside(file, file.filename().string(), ".unreadable");
  return moved ? *moved : file;
}

// The place the settings are read from and written to.
QString settingsPath(const fs::path& file, const std::optional<fs::path>& setAside) {
  // Kept in memory only: Qt reads nothing from a device that is always empty, and its writes fail.
  if (setAside && *setAside == file) return QStringLiteral("/dev/null");
  return QString::fromStdString(file.string());
}

}  // namespace

QSettingsStore::QSettingsStore() : QSettingsStore(QString::fromStdString(userFile().string())) {}

QSettingsStore::QSettingsStore(const QString& path)
    : file_(path.toStdString()),
      setAside_(setAsideUnlessRegular(file_)),
      settings_(settingsPath(file_, setAside_), QSettings::IniFormat) {}

std::optional<Notice> QSettingsStore::setAsideNotice() const {
  if (!setAside_) return std::nullopt;
  const fs::path& file = file_;
  if (*setAside_ == file)
    return Notice{std::string(kSetAsideTitle),
                  fmt::format("{} is not a file Vexmara can read, and it could not be moved aside. Vexmara "
                              "started with its default settings and won't keep changes to them.",
                              file.string())};
  return Notice{
      std::string(kSetAsideTitle),
      fmt::format("{} was not a file Vexmara can read. It was moved aside as {}, and Vexmara started "
                  "with its default settings.",
                  file.string(), setAside_->filename().string())};
}

QSettingsStore& QSettingsStore::application() {
  static QSettingsStore store;
  return store;
}

std::optional<std::string> QSettingsStore::data(std::string_view key) const {
  const QVariant value = settings_.value(qtText(key));
  if (!value.isValid() || value.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QSettingsStore::setData(std::string_view key, std::string bytes) {
  settings_.setValue(qtText(key), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  settings_.sync();
}

}  // namespace vx
