// The X platform plugin a launch loads ahead of Qt is the file Qt's own plugin search finds first,
// it loads and stays; a plugin folder of the person's own turns the early load off.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "app/Shell/XPlatformPlugin.h"

namespace vx::x_platform_plugin_tests {
namespace {

constexpr const char* kPluginVariables[] = {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"};

TEST(XPlatformPlugin, IsTheFileQtLooksForFirstAndStaysLoaded) {
  for (const char* variable : kPluginVariables) {
    if (std::getenv(variable) != nullptr) GTEST_SKIP() << variable << " is set here";
  }
  const auto plugin = XPlatformPlugin::file();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->filename(), "libqxcb.so");
  EXPECT_EQ(plugin->parent_path().filename(), "platforms");
  ASSERT_FALSE(QCoreApplication::libraryPaths().isEmpty());
  EXPECT_EQ(std::filesystem::path(QCoreApplication::libraryPaths().front().toStdString()),
            plugin->parent_path().parent_path());

  EXPECT_TRUE(XPlatformPlugin::load(*plugin));
  EXPECT_NE(::dlopen(plugin->c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
  EXPECT_FALSE(XPlatformPlugin::load(plugin->parent_path()));
}

TEST(XPlatformPlugin, APluginFolderOfTheEnvironmentsOwnLeavesTheLoadToQt) {
  for (const char* variable : kPluginVariables) {
    if (std::getenv(variable) != nullptr) GTEST_SKIP() << variable << " is set here";
  }
  for (const char* variable : kPluginVariables) {
    ::setenv(variable, "/nowhere", 1);
    EXPECT_FALSE(XPlatformPlugin::file()) << variable;
    ::unsetenv(variable);
  }
}

}  // namespace
}  // namespace vx::x_platform_plugin_tests
