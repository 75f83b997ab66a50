#include "app/Model/QSettingsStore.h"

#include <QByteArray>
#include <QVariant>

#include "app/DesignSystem/QtText.h"

namespace vx {

QSettingsStore::QSettingsStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope, "Vexmara", "Vexmara") {}

QSettingsStore::QSettingsStore(const QString& path) : settings_(path, QSettings::IniFormat) {}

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
