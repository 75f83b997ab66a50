#pragma once
// Qt's X platform plugin, loaded by a launch on a thread of its own before QApplication asks for
// it. The loader does one load at a time: loaded first, the plugin is in place when Qt looks for
// it, and the sound server's module, which the microphone's probe loads beside Qt's start, comes
// after it rather than in front of it.

#include <filesystem>
#include <optional>

namespace vx::XPlatformPlugin {

// The file Qt loads for its X platform, from Qt's own plugin folder; nothing when the environment
// points Qt at other plugins (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH) or the file is missing.
std::optional<std::filesystem::path> file();

// Loads `plugin` as Qt would and keeps it; false when it does not load (Qt then says why itself).
bool load(const std::filesystem::path& plugin);

}  // namespace vx::XPlatformPlugin
