#include "mcp/Handler/ExportPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/Project/ExportContainer.h"
#include "core/Project/XDGUserDirectory.h"
#include "core/Util/ControlCharacters.h"
#include "core/Util/ExportLedger.h"
#include "core/Util/FileDescriptor.h"
#include "core/Util/FileNameLength.h"
#include "core/Util/OpenFolderPath.h"
#include "mcp/UTF8.h"

namespace vx::ExportPaths {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;
// How many numbered names are tried before giving up: a folder that has them all taken is a
// folder something is filling, not one to search for ever.
constexpr int kMostNumberedNames = 10000;
// " 10000": the longest number one adds.
constexpr std::size_t kNumberRoom = 6;

MCPToolError invalid(std::string message) {
  return MCPToolError(MCPErrorCode::invalidArguments, std::move(message));
}

MCPToolError cannotCreate(const fs::path& path, int error) {
  return MCPToolError(MCPErrorCode::failed, fmt::format("Can't create {}: {}", path.string(),
                                                        std::generic_category().message(error)));
}

// A control character would make the kernel see another name than the one checked (a NUL above
// all), or a person another name than the file has: line and paragraph separators break it in
// two, and direction marks and overrides show its end first ("gpj.exe" read as "exe.jpg").
bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The code point at the start of `text` and its length in bytes; a byte that is not UTF-8 reads
// as a control character of length one.
std::pair<char32_t, std::size_t> firstCodePoint(std::string_view text) {
  const std::size_t length = UTF8::sequenceLength(text);
  if (length == 0) return {0, 1};
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
  if (length == 1) return {byte(0), 1};
  char32_t c = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return {c, length};
}

bool holdsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = firstCodePoint(text.substr(i));
    if (isControl(c)) return true;
    i += length;
  }
  return false;
}

std::string safeName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto [c, length] = firstCodePoint(name.substr(i));
    if (c == '/' || c == ':' || isControl(c)) {
      out += '-';
    } else {
      out += name.substr(i, length);
    }
    i += length;
  }
  return out;
}

MCPToolError noFreeName(const fs::path& path) {
  return MCPToolError(MCPErrorCode::failed, fmt::format("Can't find a free name for {}: the first {} are taken.",
                                                        path.string(), kMostNumberedNames));
}

// The container whose extension `name` ends in, letter case aside; none for any other ending.
std::optional<std::string_view> containerExtension(const fs::path& name) {
  std::string ext = name.extension().string();
  if (ext.size() < 2) return std::nullopt;
  std::ranges::transform(ext, ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  for (const auto& entry : EnumTable<ExportContainer>::cases) {
    if (fileExtension(entry.value) == std::string_view(ext).substr(1)) return fileExtension(entry.value);
  }
  return std::nullopt;
}

// "<base> <n>.<ext>", or "<base> <n>" for a name without an extension; the base cut to fit.
std::string numbered(const fs::path& name, int number) {
  return FileNameLength::fitted(name.stem().string(),
                                fmt::format(" {}{}", number, name.extension().string()));
}

// The part of `path` below `base`, when `path` lies strictly inside it.
std::optional<fs::path> below(const fs::path& path, const fs::path& base) {
  const fs::path relative = path.lexically_relative(base);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
  return relative;
}

bool isLink(int parent, const fs::path& name) {
  struct stat info {};
  return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Opens `folder` (created when missing) below the directory `parent`, refusing a symbolic link.
std::expected<FileDescriptor, MCPToolError> openFolderBelow(int parent, const fs::path& name,
                                                            const fs::path& shown) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileDescriptor fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) return fd;
    const int error = errno;
    if ((error == ELOOP || error == ENOTDIR) && isLink(parent, name)) {
      return std::unexpected(invalid(fmt::format(
          "output_path can't go through the symbolic link {}. Give the real folder.", shown.string())));
    }
    if (error != ENOENT) return std::unexpected(cannotCreate(shown, error));
    if (::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      return std::unexpected(cannotCreate(shown, errno));
    }
  }
  return std::unexpected(cannotCreate(shown, ENOENT));
}

// The requested file's folder, opened from the home folder down without following a link.
std::expected<FileDescriptor, MCPToolError> openRequestedFolder(const fs::path& home,
                                                                const fs::path& relativeFolder) {
  FileDescriptor fd(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(cannotCreate(home, errno));
  fs::path shown = home;
  for (const fs::path& part : relativeFolder) {
    shown /= part;
    if (part == "." || part == "..") {
      return std::unexpected(invalid(fmt::format("output_path can't go through {}.", shown.string())));
    }
    auto next = openFolderBelow(fd.get(), part, shown);
    if (!next) return std::unexpected(std::move(next.error()));
    fd = std::move(*next);
  }
  return fd;
}

std::expected<FileDescriptor, MCPToolError> openDefaultFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(cannotCreate(folder, error.value()));
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(cannotCreate(folder, errno));
  return fd;
}

// Creates the first free one of `name`, "<base> 2.<ext>", … in the open folder.
std::expected<Reservation, MCPToolError> claim(FileDescriptor folderFD, const fs::path& folder,
                                               const fs::path& name) {
  auto shared = std::make_shared<const FileDescriptor>(std::move(folderFD));
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    const fs::path candidate = number == 1 ? name : fs::path(numbered(name, number));
    FileDescriptor fd(::openat(shared->get(), candidate.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return std::unexpected(cannotCreate(folder / candidate, errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(cannotCreate(folder / candidate, errno));
    return Reservation{folder / candidate, static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino), shared};
  }
  return std::unexpected(noFreeName(folder / name));
}

// The reservation is still the empty file we made.
bool stillOurs(const Reservation& reservation) {
  struct stat info {};
  return reservation.folder &&
         ::fstatat(reservation.folder->get(), reservation.path.filename().c_str(), &info,
                   AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_size == 0 &&
         static_cast<std::uint64_t>(info.st_dev) == reservation.device &&
         static_cast<std::uint64_t>(info.st_ino) == reservation.inode;
}

// Gives the file the name in the folder unless something has it; errno EEXIST when something has.
bool placeWithoutReplacing(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A filesystem without the flag: a hard link fails on an existing name just the same.
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return false;
  ::unlinkat(folder, from.c_str(), 0);
  return true;
}

// "<project> — <preset>.<ext>": a long project name is cut, the preset's name and the extension
// kept, with room for the number of a name taken already. Never a hidden file: leading dots of the
// project's name go ("../x" exports as "-x — …").
fs::path defaultName(std::string_view projectName, std::string_view presetName, std::string_view ext) {
  const std::string suffix = " — " + safeName(presetName) + "." + std::string(ext);
  const std::size_t room =
      FileNameLength::kLargestName - std::min(FileNameLength::kLargestName, suffix.size() + kNumberRoom);
  std::string base = fileNameFrom(safeName(projectName));
  if (base.empty()) base = "Export";
  return FileNameLength::cut(base, room) + suffix;
}

}  // namespace

std::optional<fs::path> defaultFolder() {
  auto videos = XDGUserDirectory::locate("VIDEOS", "Videos");
  if (!videos) return std::nullopt;
  return *videos / "Vexmara" / "Exports";
}

std::expected<Reservation, MCPToolError> destination(std::optional<std::string_view> requested,
                                                     std::string_view projectName,
                                                     std::string_view presetName, std::string_view ext,
                                                     const fs::path& folder, const fs::path& home) {
  if (!requested || requested->empty()) {
    auto fd = openDefaultFolder(folder);
    if (!fd) return std::unexpected(std::move(fd.error()));
    return claim(std::move(*fd), folder, defaultName(projectName, presetName, ext));
  }

  if (!requested->starts_with('/')) return std::unexpected(invalid("output_path must be an absolute path."));
  if (holdsControl(*requested)) {
    return std::unexpected(invalid("output_path can't contain control characters."));
  }
  const fs::path path = fs::path(*requested).lexically_normal();
  if (!path.has_filename()) return std::unexpected(invalid("output_path must end in a file name."));
  // A file under another container's extension is opened by the wrong program, or by none.
  if (const auto named = containerExtension(path); named && *named != ext) {
    return std::unexpected(invalid(fmt::format(
        "output_path ends in {}, but the export's container is {}. End the path in .{}, or export with "
        "container {}.",
        path.extension().string(), ext, ext, *named)));
  }

  // The home folder as given or as it really lies (it may itself be reached through a link).
  fs::path givenHome = home.lexically_normal();
  if (!givenHome.has_filename()) givenHome = givenHome.parent_path();
  std::error_code error;
  const fs::path realHome = fs::canonical(home, error);
  std::optional<fs::path> relative = below(path, givenHome);
  if (!relative && !error) relative = below(path, realHome);
  if (!relative) {
    return std::unexpected(
        invalid(fmt::format("output_path must be inside your home folder, {}.", givenHome.string())));
  }

  const fs::path base = error ? givenHome : realHome;
  auto fd = openRequestedFolder(base, relative->parent_path());
  if (!fd) return std::unexpected(std::move(fd.error()));
  // A folder named as the file is exported into, under the name it would have had by default (a
  // link to one is refused, as on the way there).
  struct stat named {};
  if (::fstatat(fd->get(), relative->filename().c_str(), &named, 0) == 0 && S_ISDIR(named.st_mode)) {
    auto inside = openFolderBelow(fd->get(), relative->filename(), base / *relative);
    if (!inside) return std::unexpected(std::move(inside.error()));
    return claim(std::move(*inside), base / *relative, defaultName(projectName, presetName, ext));
  }
  return claim(std::move(*fd), (base / *relative).parent_path(), relative->filename());
}

std::string temporarySibling(const Reservation& reservation) {
  std::random_device entropy;
  const std::uint64_t random = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  return ExportLedger::partialName(reservation.path.filename(), random);
}

fs::path throughFolder(const Reservation& reservation, std::string_view name) {
  return OpenFolderPath::through(reservation.folder ? reservation.folder->get() : -1, name);
}

std::expected<fs::path, MCPToolError> moveIntoPlace(std::string_view written,
                                                    const Reservation& reservation) {
  if (!reservation.folder) return std::unexpected(cannotCreate(reservation.path, EBADF));
  const int folderFD = reservation.folder->get();
  const std::string name = reservation.path.filename().string();
  if (stillOurs(reservation)) ::unlinkat(folderFD, name.c_str(), 0);
  // Told where the folder lies now: renamed meanwhile, it still holds the file.
  fs::path folder = reservation.path.parent_path();
  std::error_code error;
  if (const auto now = OpenFolderPath::current(folderFD); now && *now != fs::canonical(folder, error))
    folder = *now;
  const std::string from(written);
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    const std::string candidate = number == 1 ? name : numbered(name, number);
    if (placeWithoutReplacing(folderFD, from, candidate)) return folder / candidate;
    if (errno != EEXIST) return std::unexpected(cannotCreate(folder / candidate, errno));
  }
  return std::unexpected(noFreeName(reservation.path));
}

void abandon(std::string_view written, const Reservation& reservation) {
  if (!reservation.folder) return;
  ::unlinkat(reservation.folder->get(), std::string(written).c_str(), 0);
  if (stillOurs(reservation)) ::unlinkat(reservation.folder->get(), reservation.path.filename().c_str(), 0);
}

}  // namespace vx::ExportPaths
