#pragma once
// The user's named folders (Downloads, Videos, …) as the desktop's user-dirs.dirs file sets them,
// the file that `xdg-user-dir` reads.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx::XDGUserDirectory {

// The folder the text of a user-dirs.dirs file sets for `key` ("DOWNLOAD" for XDG_DOWNLOAD_DIR),
// "$HOME" standing for `home`; the last setting wins. Nothing when the key is not set, or set to
// something that is neither absolute nor inside "$HOME".
std::optional<std::filesystem::path> parse(std::string_view userDirs, std::string_view key,
                                           const std::filesystem::path& home);

// The user's folder for `key` from "$XDG_CONFIG_HOME/user-dirs.dirs" (default
// "~/.config/user-dirs.dirs"), else `fallbackName` inside the home folder; nothing without a
// home folder.
std::optional<std::filesystem::path> locate(std::string_view key, std::string_view fallbackName);

// $HOME when it is absolute, else the home folder of the user's account entry.
std::optional<std::filesystem::path> homeFolder();

}  // namespace vx::XDGUserDirectory
