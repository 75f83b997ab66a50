// The settings file (Vexmara.ini) as the application reads it: Qt's INI reader, then the values
// the model takes from it. Any bytes give record settings that write and read back, and a restore
// token only of the portal's form.
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "appmodel/RecordSettings.h"
#include "appmodel/ScreenCastToken.h"
#include "appmodel/SettingsStore.h"
#include "fuzz/FuzzInput.h"

namespace {

// A new name for every input: Qt keeps what it read of a file by its path.
std::string nextFile() {
  static int count = 0;
  const char* folder = std::getenv("TMPDIR");
  return fmt::format("{}/vexmara-settings-fuzz-{}-{}.ini", folder ? folder : "/tmp", ::getpid(), count++);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const std::string path = nextFile();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  MemorySettingsStore store;
  {
    const QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) {
      if (key.isEmpty()) continue;
      const QVariant value = settings.value(key);
      if (value.typeId() != QMetaType::QByteArray) continue;
      const QByteArray bytes = value.toByteArray();
      store.setData(key.toStdString(),
                    std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
  }
  ::unlink(path.c_str());

  const RecordSettings record = RecordSettings::load(store);
  MemorySettingsStore again;
  record.save(again);
  fuzz::require(RecordSettings::load(again) == record, "record settings write and read back");
  if (const auto token = ScreenCastToken::load(store))
    fuzz::require(ScreenCastToken::isPlausible(*token), "a restore token is of the portal's form");
  return 0;
}
