// Sharing a project as one archive of its package folder.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/Project/ProjectPackage.h"
#include "core/Util/AtomicFile.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

std::unexpected<ProjectPackageError> archiveFailure(std::string detail) {
  return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::archiveFailed, std::move(detail)));
}

std::unexpected<ProjectPackageError> archiveFailure(std::string_view what, const std::error_code& error) {
  return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::archiveFailed, what, error));
}

// Whether `path` is `folder` or lies inside it; both without links or "..".
bool isWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

std::expected<void, ProjectPackageError> ProjectPackage::archive(const fs::path& destination,
                                                                 const PackageArchiver& archiver) const {
  const fs::path folder = url.has_filename() ? url : url.parent_path();
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return archiveFailure(folder.filename().native(), {errno, std::system_category()});
  if (!S_ISDIR(info.st_mode)) return archiveFailure("the project folder is not a folder");

  // An archive inside the folder it packs would pack itself (and replace the package's own files).
  std::error_code error;
  const fs::path package = fs::canonical(folder, error);
  if (error) return archiveFailure(folder.filename().native(), error);
  const fs::path target = fs::weakly_canonical(fs::absolute(destination), error);
  if (error) return archiveFailure(destination.filename().native(), error);
  if (isWithin(target, package)) return archiveFailure("the destination is inside the project");

  // Only a file may be replaced: never a folder of the user's, nor a link's target.
  if (::lstat(destination.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return archiveFailure("the destination is not a file");
  }

  std::string archiverFailure;
  auto written = AtomicFile::writeWith(destination, [&](int fd) -> AtomicFile::Result {
    const auto leftover = [](const fs::path& inside) { return isSaveLeftover(inside.filename().native()); };
    if (auto made = archiver.writeArchive(folder, fd, leftover); !made) {
      archiverFailure = std::move(made.error());
      return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    return {};
  });
  if (!written) {
    if (!archiverFailure.empty()) return archiveFailure(std::move(archiverFailure));
    return archiveFailure(destination.filename().native(), written.error());
  }
  return {};
}

}  // namespace vx
