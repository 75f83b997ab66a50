#include "core/Util/FreeName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <fmt/format.h>

namespace vx::FreeName {

namespace {

// A folder full of earlier ones is one something is filling, not one to search for ever.
constexpr int kMostNumbers = 1000;

// Renames without replacing; errno EEXIST when the name is taken.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a name seen free is taken by the rename an instant later.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> moveAside(const std::filesystem::path& from,
                                                                std::string_view stem,
                                                                std::string_view extension) {
  const std::filesystem::path folder = from.has_parent_path() ? from.parent_path() : ".";
  for (int number = 1; number <= kMostNumbers; ++number) {
    const std::filesystem::path candidate =
        folder / (number == 1 ? fmt::format("{}{}", stem, extension)
                              : fmt::format("{} {}{}", stem, number, extension));
    if (renameWithoutReplacing(from, candidate)) return candidate;
    if (errno != EEXIST) return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace vx::FreeName
