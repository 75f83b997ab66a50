#pragma once
// The environment of an application a test launches on its X server: a home of the test's own whose
// settings, data and runtime folders ("config", "data", "run" inside it) are the application's, the
// X platform, and our windows kept out of recordings as a user has them.

#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

namespace vx::testing {

inline QProcessEnvironment appLaunchEnvironment(const QString& display, const std::filesystem::path& home) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  e.insert("QT_QPA_PLATFORM", "xcb");
  e.insert("HOME", QString::fromStdString(home.string()));
  e.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
  e.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
  e.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "run").string()));
  e.remove("VEXMARA_ALLOW_CAPTURE");
  return e;
}

}  // namespace vx::testing
