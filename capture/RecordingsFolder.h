#pragma once
// Where recordings are made: "Vexmara/Recordings" in the user's data folder, never in a folder
// other users can write to.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Util/FileDescriptor.h"

namespace vx {

// Why a recordings folder is not used.
struct RecordingsFolderError {
  enum class Kind {
    // Missing, or not to be opened (the cause says why).
    unreachable,
    // Something other than a folder (a file, or a link to one).
    notAFolder,
    // A folder (or a link to one) that belongs to another user.
    notYours,
    // A folder (or a link to one) that every user may change.
    openToOthers,
  };
  Kind kind = Kind::unreachable;
  std::filesystem::path folder;
  std::error_code cause;

  std::string message() const;
  bool operator==(const RecordingsFolderError&) const = default;
};

}  // namespace vx

namespace vx::RecordingsFolder {

// "$XDG_DATA_HOME/Vexmara/Recordings" ($XDG_DATA_HOME defaults to "~/.local/share"). Without a
// data folder (no absolute XDG_DATA_HOME and no existing home folder), the same path inside
// $XDG_RUNTIME_DIR when that is a folder of this user with mode 0700, else inside a new private
// folder made with mkdtemp. Nothing is created but that private folder.
std::expected<std::filesystem::path, std::error_code> defaultLocation();

// The recordings folder `folder` opened for what is made, read and removed in it. A link there
// (people link their data folders to a larger disk) is followed once, and what it leads to is
// checked like a real folder: a folder this user owns that others may not write to. Every removal
// in the recordings folder starts from this descriptor, so nothing is removed in a folder of
// another user's, or one that is swapped for a link after the check.
std::expected<FileDescriptor, RecordingsFolderError> openChecked(const std::filesystem::path& folder);

// Makes `folder` and every missing parent with mode 0700; folders that exist stay as they are.
std::expected<void, std::error_code> create(const std::filesystem::path& folder);

}  // namespace vx::RecordingsFolder
