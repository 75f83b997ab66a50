// Asset names and importing media files into the package.

#include <sys/stat.h>

#include "core/Project/ProjectPackage.h"
#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/ControlCharacters.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// The text after the last "/", trailing "/" ignored; "/" alone stays "/".
std::string_view lastPathComponent(std::string_view name) {
  const std::size_t end = name.find_last_not_of('/');
  if (end == std::string_view::npos) return name.empty() ? name : std::string_view("/");
  const std::string_view trimmed = name.substr(0, end + 1);
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

// Whether `destination` is the very file `source` names (a regular file, not a link to it).
bool isSameFile(const fs::path& source, const fs::path& destination) {
  struct stat from {};
  struct stat to {};
  return ::stat(source.c_str(), &from) == 0 && ::lstat(destination.c_str(), &to) == 0 &&
         S_ISREG(to.st_mode) && from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

}  // namespace

std::string ProjectPackage::confinedAssetName(std::string_view name) {
  const std::string_view component = lastPathComponent(name);
  if (component.empty() || component == "." || component == ".." || component == "/" ||
      holdsControlCharacter(component)) {
    return std::string(invalidAssetName);
  }
  return std::string(component);
}

fs::path ProjectPackage::assetURL(std::string_view name) const {
  const fs::path folder = assetsURL();
  fs::path file = folder / confinedAssetName(name);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return {};
  if (::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return {};
  return file;
}

std::expected<std::string, ProjectPackageError> ProjectPackage::importAsset(
    const fs::path& source, std::optional<std::string_view> name) const {
  if (auto made = createDirectories(); !made) return std::unexpected(made.error());
  const PackageLock writing = PackageLock::shared(url);
  std::string chosen(name ? *name : lastPathComponent(source.native()));
  const fs::path destination = assetDestination(chosen);
  // Copying a file onto itself would first have to give up the only copy.
  if (isSameFile(source, destination)) return chosen;
  // The copy takes the asset's place only once whole, so a failed import keeps the asset it would
  // have replaced, and a link at the asset's name is replaced rather than written through.
  if (auto copied = AtomicFile::copy(source, destination); !copied) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::importFailed,
                                               lastPathComponent(source.native()), copied.error()));
  }
  return chosen;
}

}  // namespace vx
