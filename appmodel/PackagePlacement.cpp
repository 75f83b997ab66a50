#include "appmodel/PackagePlacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "appmodel/PackageName.h"
#include "capture/FolderRemoval.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/FileDescriptor.h"

namespace vx::PackagePlacement {

namespace {

namespace fs = std::filesystem;

std::error_code systemError(int error) { return {error, std::system_category()}; }

void syncFolder(const fs::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// 0, or the errno of the failure; EEXIST (or ENOTEMPTY) when `to` is taken.
int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: the name is claimed with an empty folder of our own, which a
  // folder may then replace; a name someone filled meanwhile fails with ENOTEMPTY.
  if (::mkdir(to.c_str(), 0700) != 0) return errno;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  ::rmdir(to.c_str());
  return error;
}

std::error_code removeTree(const fs::path& folder) {
  const FileDescriptor parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return systemError(errno);
  return FolderRemoval::removeFolder(parent.get(), folder.filename().string());
}

// Copies the folder tree `source` to the new folder `destination`: folders and files with their
// permission bits, links as links (never followed); anything else is left out. Everything copied
// is flushed before the call returns.
std::error_code copyTree(const fs::path& source, const fs::path& destination) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return systemError(errno);
  if (!S_ISDIR(info.st_mode)) return systemError(ENOTDIR);
  if (::mkdir(destination.c_str(), 0700) != 0) return systemError(errno);
  std::vector<std::pair<fs::path, mode_t>> folders{{destination, info.st_mode & 07777}};

  std::error_code error;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    const fs::path target = destination / it->path().lexically_relative(source);
    if (::lstat(it->path().c_str(), &info) != 0) return systemError(errno);
    if (S_ISDIR(info.st_mode)) {
      if (::mkdir(target.c_str(), 0700) != 0) return systemError(errno);
      folders.emplace_back(target, info.st_mode & 07777);
    } else if (S_ISLNK(info.st_mode)) {
      fs::create_symlink(fs::read_symlink(it->path(), error), target, error);
      if (error) return error;
    } else if (S_ISREG(info.st_mode)) {
      if (auto copied = AtomicFile::copy(it->path(), target); !copied) return copied.error();
      ::chmod(target.c_str(), info.st_mode & 07777);
    }
  }
  if (error) return error;
  // Deepest first, so that every folder's entries are on disk before its parent's.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    ::chmod(it->first.c_str(), it->second | S_IRWXU);
    syncFolder(it->first);
  }
  return {};
}

fs::path hiddenCopyName(const fs::path& folder, const fs::path& package) {
  std::random_device entropy;
  const std::uint64_t tag = (std::uint64_t{entropy()} << 32) | entropy();
  return folder / fmt::format(".{}.moving-{:016x}", package.filename().string(), tag);
}

// Renames `package` to the first of `destinations(1)`, `destinations(2)`, … that is free, copying
// it across file systems first when a rename cannot cross.
std::expected<fs::path, std::error_code> place(const fs::path& package, const fs::path& folder,
                                               const std::function<fs::path(int)>& destination,
                                               int attempts) {
  std::optional<fs::path> copy;
  for (int number = 1; number <= attempts; ++number) {
    const fs::path target = destination(number);
    const int error = renameWithoutReplacing(copy ? *copy : package, target);
    if (error == 0) {
      syncFolder(folder);
      if (copy) {
        // The package is whole at its new place; the source goes last, so a crash leaves a copy.
        (void)removeTree(package);
        syncFolder(package.parent_path());
      }
      return target;
    }
    if (error == EEXIST || error == ENOTEMPTY) continue;
    if (error == EXDEV && !copy) {
      copy = hiddenCopyName(folder, package);
      if (const auto copied = copyTree(package, *copy)) {
        (void)removeTree(*copy);
        return std::unexpected(copied);
      }
      --number;
      continue;
    }
    if (copy) (void)removeTree(*copy);
    return std::unexpected(systemError(error));
  }
  if (copy) (void)removeTree(*copy);
  return std::unexpected(systemError(EEXIST));
}

}  // namespace

std::expected<fs::path, std::error_code> createNew(const fs::path& folder, std::string_view name) {
  const std::string safe = PackageName::fileSafe(name);
  for (int number = 1; number <= kMaximumNumber; ++number) {
    const fs::path candidate = folder / PackageName::candidate(safe, number);
    if (::mkdir(candidate.c_str(), 0755) == 0) return candidate;
    if (errno != EEXIST) return std::unexpected(systemError(errno));
  }
  return std::unexpected(systemError(EEXIST));
}

std::expected<void, std::error_code> move(const fs::path& package, const fs::path& destination) {
  auto placed = place(package, destination.parent_path(), [&](int) { return destination; }, 1);
  if (!placed) return std::unexpected(placed.error());
  return {};
}

std::expected<fs::path, std::error_code> moveInto(const fs::path& package, const fs::path& folder,
                                                  std::string_view name) {
  const std::string safe = PackageName::fileSafe(name);
  return place(package, folder, [&](int number) { return folder / PackageName::candidate(safe, number); },
               kMaximumNumber);
}

}  // namespace vx::PackagePlacement
