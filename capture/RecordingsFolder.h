#pragma once
// Where recordings are made: "Vexmara/Recordings" in the user's data folder, never in a folder
// other users can write to.

#include <expected>
#include <filesystem>
#include <system_error>

namespace vx::RecordingsFolder {

// "$XDG_DATA_HOME/Vexmara/Recordings" ($XDG_DATA_HOME defaults to "~/.local/share"). Without a
// data folder (no absolute XDG_DATA_HOME and no existing home folder), the same path inside
// $XDG_RUNTIME_DIR when that is a folder of this user with mode 0700, else inside a new private
// folder made with mkdtemp. Nothing is created but that private folder.
std::expected<std::filesystem::path, std::error_code> defaultLocation();

// Makes `folder` and every missing parent with mode 0700; folders that exist stay as they are.
std::expected<void, std::error_code> create(const std::filesystem::path& folder);

}  // namespace vx::RecordingsFolder
