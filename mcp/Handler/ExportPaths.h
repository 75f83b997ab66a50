#pragma once
// Where an agent's export goes: the path it asked for, inside the user's home, or a name made from
// the project and the preset in the default folder. An existing file is never overwritten: the
// name is claimed by creating it exclusively, the exporter writes a hidden sibling, and the
// finished file is moved onto the claimed name without replacing anything else. The folder is
// opened once, as it is checked, and everything after is done through that descriptor: a folder
// renamed and replaced by a link meanwhile never turns the export elsewhere.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Util/FileDescriptor.h"
#include "mcp/MCPToolError.h"

namespace vx::ExportPaths {

// The user's videos folder (XDG_VIDEOS_DIR, else ~/Videos) with "Vexmara/Exports" appended; not
// created here. Nothing without a home folder.
std::optional<std::filesystem::path> defaultFolder();

// A file name claimed by an empty file of our own, told from any other file by its identity.
struct Reservation {
  // As it was checked.
  std::filesystem::path path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The checked folder that holds it.
  std::shared_ptr<const FileDescriptor> folder;
  bool operator==(const Reservation&) const = default;
};

// The name for "<project> — <preset>.<ext>" ("/" and ":" made "-") in `folder`, or `requested`
// when it is given and not empty. A requested path must be absolute, hold no control character and
// lie inside `home`, may not end in another container's extension than `ext` (any other ending
// stays as given), and no folder between home and the file may be a symbolic link; missing
// folders are created. The first free name of the candidate, "<base> 2.<ext>", "<base> 3.<ext>", …
// up to "<base> 10000.<ext>" is claimed.
// invalidArguments for a path that is not allowed, failed when a folder or the name cannot be made.
std::expected<Reservation, MCPToolError> destination(std::optional<std::string_view> requested,
                                                     std::string_view projectName,
                                                     std::string_view presetName, std::string_view ext,
                                                     const std::filesystem::path& folder,
                                                     const std::filesystem::path& home);

// A new hidden name beside the reservation, of the partial pattern, for the exporter to write to;
// same extension.
std::string temporarySibling(const Reservation& reservation);
// That file reached through the reservation's folder, for the exporter.
std::filesystem::path throughFolder(const Reservation& reservation, std::string_view name);

// Moves the written file (a name in the reservation's folder) onto its reservation. When the
// reservation is no longer ours, or the name was taken meanwhile, the file goes to the next free
// numbered name instead; nothing is replaced. Gives the path the file now has, where the folder
// lies now.
std::expected<std::filesystem::path, MCPToolError> moveIntoPlace(std::string_view written,
                                                                 const Reservation& reservation);

// Removes the written file and the reservation, when that is still our empty file.
void abandon(std::string_view written, const Reservation& reservation);

}  // namespace vx::ExportPaths
