#include "appmodel/ProjectShelf.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "appmodel/PathContainment.h"
#include "appmodel/PackageName.h"
#include "appmodel/PackagePlacement.h"
#include "capture/FolderRemoval.h"
#include "core/Util/FileDescriptor.h"
#include "platform/system/ZipArchiver.h"

namespace vx::ProjectShelf {

namespace {

namespace fs = std::filesystem;

// The package files written through a hidden temporary name (".project.json.3f9a…"), and the
// save's own temporary file.
constexpr std::array<std::string_view, 4> kAtomicallyWritten = {"project.json.", "project.json.tmp.",
                                                               "project.previous.json.", "editor.json."};

fs::path packageFolder(const fs::path& package) {
  return package.has_filename() ? package : package.parent_path();
}

}  // namespace

std::expected<fs::path, ProjectShelfError> keep(const fs::path& package, const fs::path& projectsFolder,
                                                std::string_view name) {
  auto moved = PackagePlacement::moveInto(packageFolder(package), projectsFolder, name);
  if (!moved) return std::unexpected(ProjectShelfError(ProjectShelfError::Kind::keepFailed, moved.error()));
  return *moved;
}

std::expected<std::optional<fs::path>, ProjectShelfError> rename(const fs::path& package, std::string_view name) {
  const fs::path folder = packageFolder(package);
  const fs::path destination =
      folder.parent_path() / PackageName::candidate(PackageName::fileSafe(name), 1);
  if (destination == folder) return std::nullopt;
  if (auto moved = PackagePlacement::move(folder, destination); !moved) {
    if (moved.error() == std::errc::file_exists || moved.error() == std::errc::directory_not_empty)
      return std::nullopt;
    return std::unexpected(ProjectShelfError(ProjectShelfError::Kind::renameFailed, moved.error()));
  }
  return destination;
}

bool discard(const fs::path& package, const fs::path& stagingFolder) {
  const fs::path folder = packageFolder(package);
  // The staging folder itself is never a package.
  if (!PathContainment::isInside(folder, stagingFolder) || PathContainment::isInside(stagingFolder, folder)) return false;
  const FileDescriptor parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return false;
  return !FolderRemoval::removeFolder(parent.get(), folder.filename().string());
}

bool isLeftOutOfArchive(const fs::path& relative) {
  if (relative.has_parent_path()) return false;
  const std::string name = relative.filename().string();
  if (name == ProjectPackage::temporaryFileName) return true;
  if (!name.starts_with('.')) return false;
  const std::string_view rest = std::string_view(name).substr(1);
  for (std::string_view stem : kAtomicallyWritten) {
    if (rest.starts_with(stem) && rest.size() > stem.size() &&
        rest.substr(stem.size()).find('.') == std::string_view::npos)
      return true;
  }
  return false;
}

std::expected<void, ProjectPackageError> share(const ProjectPackage& package, const fs::path& destination,
                                               const PackageArchiver* archiver) {
  if (archiver) return package.archive(destination, *archiver);
  const ZipArchiver zip(isLeftOutOfArchive);
  return package.archive(destination, zip);
}

}  // namespace vx::ProjectShelf
