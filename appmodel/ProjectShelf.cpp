#include "appmodel/ProjectShelf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "appmodel/PackageName.h"
#include "appmodel/PackagePlacement.h"
#include "appmodel/PathContainment.h"
#include "capture/FolderRemoval.h"
#include "core/Project/DemoProject.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/FileDescriptor.h"
#include "platform/system/ZipArchiver.h"

namespace vx::ProjectShelf {

namespace {

namespace fs = std::filesystem;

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

std::expected<std::optional<fs::path>, ProjectShelfError> rename(const fs::path& package,
                                                                 std::string_view name) {
  const fs::path folder = packageFolder(package);
  const fs::path destination = folder.parent_path() / PackageName::candidate(PackageName::fileSafe(name), 1);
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
  if (!PathContainment::isInside(folder, stagingFolder) || PathContainment::isInside(stagingFolder, folder))
    return false;
  const FileDescriptor parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return false;
  return !FolderRemoval::removeFolder(parent.get(), folder.filename().string());
}

bool removeLeftBehindSave(const fs::path& package, const UUID& id) {
  const fs::path folder = packageFolder(package);
  const ProjectPackage left{folder};
  std::error_code error;
  if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error)) return false;
  if (fs::exists(left.assetsURL(), error) && !fs::is_empty(left.assetsURL(), error)) return false;
  const auto bytes = AtomicFile::read(left.projectFileURL());
  if (!bytes) return false;
  const auto document = ProjectPackage::decode(*bytes);
  if (!document || document->id != id) return false;
  const FileDescriptor parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return parent.valid() && !FolderRemoval::removeFolder(parent.get(), folder.filename().string());
}

std::expected<void, ProjectPackageError> share(const ProjectPackage& package, const fs::path& destination,
                                               const PackageArchiver* archiver) {
  if (archiver) return package.archive(destination, *archiver);
  const ZipArchiver zip;
  return package.archive(destination, zip);
}

}  // namespace vx::ProjectShelf
