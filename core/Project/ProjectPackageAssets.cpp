// Asset names and importing media files into the package.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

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

// Whether two regular files hold the same bytes; false when either cannot be read.
bool holdSameAssetBytes(const fs::path& a, const fs::path& b) {
  // Each opened once, as a regular file, and compared as opened.
  const auto inA = AtomicFile::openRegularFile(a);
  const auto inB = AtomicFile::openRegularFile(b);
  if (!inA || !inB || inA->second.st_size != inB->second.st_size) return false;
  std::vector<char> bufA(1 << 16);
  std::vector<char> bufB(1 << 16);
  const auto readInto = [](int fd, std::vector<char>& buffer) -> ssize_t {
    std::size_t used = 0;
    while (used < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(used);
  };
  for (;;) {
    const ssize_t nA = readInto(inA->first.get(), bufA);
    const ssize_t nB = readInto(inB->first.get(), bufB);
    if (nA < 0 || nB < 0 || nA != nB) return false;
    if (nA == 0) return true;
    if (!std::equal(bufA.begin(), bufA.begin() + nA, bufB.begin())) return false;
  }
}

// "<stem>-<n><extension>" for n above 1; the name itself for 1.
std::string numberedAssetName(const std::string& name, int n) {
  if (n <= 1) return name;
  const fs::path path(name);
  const std::string extension = path.extension().string();
  const std::string stem = name.substr(0, name.size() - extension.size());
  return fmt::format("{}-{}{}", stem, n, extension);
}

// Numbered names tried before an import gives up.
constexpr int kMostNumberedNames = 10'000;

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

namespace {

// What a file of mode `mode` is, in a few words.
std::string_view kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a link";
  return "a file";
}

}  // namespace

std::optional<std::string> ProjectPackage::assetProblem(std::string_view name) const {
  const fs::path folder = assetsURL();
  const std::string fileName = confinedAssetName(name);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    return fmt::format("{} lies in a folder that is {}", fileName, kindOf(info.st_mode));
  }
  const fs::path file = folder / fileName;
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0) return fmt::format("{} is a link to nothing", fileName);
    return fmt::format("{} is a link to {}, which Vexmara does not follow", fileName, kindOf(target.st_mode));
  }
  if (!S_ISREG(info.st_mode))
    return fmt::format("{} is {}, not a movie file", fileName, kindOf(info.st_mode));
  const auto opened = AtomicFile::openRegularFile(file, AtomicFile::Links::refuse);
  if (!opened) return fmt::format("{} can't be read ({})", fileName, opened.error().message());
  return std::nullopt;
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

std::expected<std::string, ProjectPackageError> ProjectPackage::importAssetUnderFreeName(
    const fs::path& source, std::string_view name) const {
  if (auto made = createDirectories(); !made) return std::unexpected(made.error());
  const PackageLock writing = PackageLock::shared(url);
  const std::string base = confinedAssetName(name);
  const std::string sourceName(lastPathComponent(source.native()));
  const auto failed = [&](const std::error_code& error) {
    return std::unexpected(ProjectPackageError(ProjectPackageError::Kind::importFailed, sourceName, error));
  };
  // The bytes go in under a temporary name first (one a killed save's tidying recognises), which
  // then takes a free asset name in one step that fails rather than replaces: two imports at once
  // never overwrite each other.
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  const fs::path staged = assetsURL() / fmt::format(".{}.{:016x}", base, random());
  if (auto copied = AtomicFile::copy(source, staged); !copied) return failed(copied.error());
  const auto discardStaged = [&] { (void)AtomicFile::remove(staged); };
  for (int n = 1; n <= kMostNumberedNames; ++n) {
    const std::string candidate = numberedAssetName(base, n);
    const fs::path destination = assetDestination(candidate);
    if (isSameFile(source, destination)) {
      discardStaged();
      return candidate;
    }
    struct stat info {};
    if (::lstat(destination.c_str(), &info) == 0) {
      if (S_ISREG(info.st_mode) && holdSameAssetBytes(staged, destination)) {
        discardStaged();
        return candidate;
      }
      continue;
    }
    if (errno != ENOENT) {
      const std::error_code error(errno, std::generic_category());
      discardStaged();
      return failed(error);
    }
    if (::link(staged.c_str(), destination.c_str()) == 0) {
      discardStaged();
      if (const int folder = ::open(assetsURL().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
      return candidate;
    }
    if (errno == EEXIST) {
      --n;  // taken meanwhile: look at what is there now
      continue;
    }
    if (errno == EPERM || errno == EOPNOTSUPP) {
      // A file system without hard links: the staged file is renamed into the free name instead.
      if (auto placed = AtomicFile::replace(staged, destination); !placed) {
        discardStaged();
        return failed(placed.error());
      }
      return candidate;
    }
    const std::error_code error(errno, std::generic_category());
    discardStaged();
    return failed(error);
  }
  discardStaged();
  return failed(std::make_error_code(std::errc::file_exists));
}

}  // namespace vx
