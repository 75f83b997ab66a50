#include "app/Shell/XPlatformPlugin.h"

#include <dlfcn.h>

#include <QLibraryInfo>
#include <cstdlib>
#include <system_error>

namespace vx::XPlatformPlugin {

std::optional<std::filesystem::path> file() {
  for (const char* variable : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"}) {
    if (std::getenv(variable) != nullptr) return std::nullopt;
  }
  const std::filesystem::path plugin =
      std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms" /
      "libqxcb.so";
  std::error_code error;
  if (!std::filesystem::is_regular_file(plugin, error)) return std::nullopt;
  return plugin;
}

bool load(const std::filesystem::path& plugin) {
  // Qt keeps its platform plugin to the end too; its own load of the same file then finds it.
  if (::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr) return true;
  ::dlerror();
  return false;
}

}  // namespace vx::XPlatformPlugin
