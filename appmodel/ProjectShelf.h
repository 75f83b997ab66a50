#pragma once
// The file work of keeping, discarding, renaming and sharing a project package. Each call is
// synchronous; the model runs the long ones (a keep that copies across file systems, an archive)
// on a worker.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "appmodel/ProjectShelfError.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/ProjectPackageError.h"

namespace vx::ProjectShelf {

// Moves the package into `projectsFolder` as "<name>.recproj", numbered when taken; gives the new
// folder. Nothing is ever replaced, and a move across file systems removes the source only once the
// copy is in place.
std::expected<std::filesystem::path, ProjectShelfError> keep(const std::filesystem::path& package,
                                                             const std::filesystem::path& projectsFolder,
                                                             std::string_view name);

// Renames the package folder after `name` within its folder. Gives the new folder, or nothing when
// that name is taken (the package stays where it is) or already is the package's.
std::expected<std::optional<std::filesystem::path>, ProjectShelfError> rename(const std::filesystem::path& package,
                                                                              std::string_view name);

// Deletes the package when it lies inside `stagingFolder` (never a kept project), links inside
// removed rather than followed; returns whether it was deleted.
bool discard(const std::filesystem::path& package, const std::filesystem::path& stagingFolder);

// Whether an entry of a package (its path inside the package) is left out of a shared archive:
// the temporary files a save that was killed may leave behind.
bool isLeftOutOfArchive(const std::filesystem::path& relative);

// Writes the zip archive of the package folder (itself included) to `destination` through a
// temporary file renamed into place, with `archiver` (none: the zip archiver, leaving out what
// isLeftOutOfArchive names). A destination that is a folder or lies inside the package is refused.
std::expected<void, ProjectPackageError> share(const ProjectPackage& package, const std::filesystem::path& destination,
                                               const PackageArchiver* archiver = nullptr);

}  // namespace vx::ProjectShelf
