#include "core/Util/ExportLedger.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/Project/XDGUserDirectory.h"
#include "core/Util/FileNameLength.h"
#include "core/Util/OpenFolderPath.h"
#include "core/Util/UUID.h"

namespace vx::ExportLedger {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEntryExtension = ".json";
// An entry being written: renamed to its ".json" name once it is whole and locked.
constexpr std::string_view kUnfinishedExtension = ".new";
// An entry lists two or three paths; anything larger is no entry of ours.
constexpr off_t kLargestEntry = 64 * 1024;
constexpr std::string_view kPartialMark = ".partial";
constexpr std::size_t kRandomDigits = 16;

const char* kindName(LeftoverKind kind) { return kind == LeftoverKind::claim ? "claim" : "partial"; }

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> readAll(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestEntry) return std::nullopt;
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

// The folder at the absolute `path`, opened from the root one part at a time, none a link.
FileDescriptor openFolderWithoutLinks(const fs::path& path) {
  FileDescriptor fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const fs::path& part : path.relative_path()) {
    if (!fd.valid()) return fd;
    if (part == "." || part == ".." || part.empty()) return FileDescriptor();
    fd = FileDescriptor(::openat(fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return fd;
}

// Removes one leftover when it is still the file its export made, never through a link: a partial
// movie only under a partial name, a claim only while it is still an empty file.
bool removeLeftover(const Leftover& leftover) {
  const std::string name = leftover.path.filename().string();
  if (leftover.kind == LeftoverKind::partial && !isPartialName(name)) return false;
  const FileDescriptor folder = openFolderWithoutLinks(leftover.path.parent_path());
  if (!folder.valid()) return false;
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return false;
  if (static_cast<std::uint64_t>(info.st_dev) != leftover.device ||
      static_cast<std::uint64_t>(info.st_ino) != leftover.inode)
    return false;
  if (leftover.kind == LeftoverKind::claim && info.st_size != 0) return false;
  return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string entryText(const std::vector<Leftover>& leftovers) {
  nlohmann::json list = nlohmann::json::array();
  for (const Leftover& leftover : leftovers)
    list.push_back({{"kind", kindName(leftover.kind)},
                    {"path", leftover.path.string()},
                    {"device", leftover.device},
                    {"inode", leftover.inode}});
  // A path that is not UTF-8 is written with replacement characters: it then names no file, and
  // the sweep leaves it be.
  return nlohmann::json{{"leftovers", list}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Leftover> readEntry(std::string_view text) {
  std::vector<Leftover> leftovers;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("leftovers") || !json["leftovers"].is_array()) return leftovers;
  for (const auto& item : json["leftovers"]) {
    if (!item.is_object() || !item.contains("kind") || !item.contains("path")) continue;
    if (!item["kind"].is_string() || !item["path"].is_string()) continue;
    // Without the identity of the file it made, an entry names a file and no more.
    const auto device = item.find("device");
    const auto inode = item.find("inode");
    if (device == item.end() || inode == item.end() || !device->is_number_unsigned() ||
        !inode->is_number_unsigned())
      continue;
    const std::string kind = item["kind"].get<std::string>();
    const fs::path path = item["path"].get<std::string>();
    if (!path.is_absolute() || !path.has_filename() || (kind != "claim" && kind != "partial")) continue;
    leftovers.push_back({kind == "claim" ? LeftoverKind::claim : LeftoverKind::partial, path,
                         device->get<std::uint64_t>(), inode->get<std::uint64_t>()});
  }
  return leftovers;
}

std::optional<Leftover> leftover(LeftoverKind kind, int folderFD, std::string_view name) {
  struct stat info {};
  const std::string file(name);
  if (::fstatat(folderFD, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  const auto folder = OpenFolderPath::current(folderFD);
  if (!folder) return std::nullopt;
  return Leftover{kind, *folder / file, static_cast<std::uint64_t>(info.st_dev),
                  static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<Leftover> leftover(LeftoverKind kind, const fs::path& path) {
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid() || !path.has_filename()) return std::nullopt;
  return leftover(kind, folder.get(), path.filename().string());
}

std::string partialName(const fs::path& destinationName, std::uint64_t random) {
  const std::string mark = fmt::format(".{:0{}x}{}", random, kRandomDigits, kPartialMark);
  // Room for the leading dot, the mark and a few bytes of the stem (a character of it at least)
  // is kept whatever the extension: a name the destination may have must never make a partial
  // name the file system refuses. An extension too long for the rest is cut as the stem is (the
  // writer's container comes from the export's settings, not from the name).
  constexpr std::size_t kStemRoom = 4;
  const std::size_t fixed = 1 + kStemRoom + mark.size();
  std::string extension = destinationName.extension().string();
  if (fixed + extension.size() > FileNameLength::kLargestName)
    extension = "." + FileNameLength::cut(extension.substr(1), FileNameLength::kLargestName - fixed - 1);
  if (extension == ".") extension.clear();
  const std::string suffix = mark + extension;
  return "." +
         FileNameLength::cut(destinationName.stem().string(),
                             FileNameLength::kLargestName - 1 - suffix.size()) +
         suffix;
}

bool isPartialName(std::string_view fileName) {
  if (fileName.size() > FileNameLength::kLargestName || fileName.find('/') != std::string_view::npos)
    return false;
  const std::size_t mark = fileName.rfind(kPartialMark);
  // ".<at least one character>.<digits>.partial", then nothing or one extension.
  if (mark == std::string_view::npos || mark < kRandomDigits + 3 || fileName.front() != '.') return false;
  const std::string_view extension = fileName.substr(mark + kPartialMark.size());
  if (!extension.empty() &&
      (extension.front() != '.' || extension.size() < 2 || extension.find('.', 1) != std::string_view::npos))
    return false;
  const std::string_view digits = fileName.substr(mark - kRandomDigits, kRandomDigits);
  return fileName[mark - kRandomDigits - 1] == '.' && std::ranges::all_of(digits, isHexDigit);
}

std::optional<fs::path> defaultFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) return fs::path(data) / "Vexmara" / "Exporting";
  const auto home = XDGUserDirectory::homeFolder();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / "Vexmara" / "Exporting";
}

std::optional<Entry> Entry::open(const fs::path& folder, const std::vector<Leftover>& leftovers) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::nullopt;
  ::chmod(folder.c_str(), 0700);
  const std::string name = UUID::random().uuidString();
  const fs::path unfinished = folder / (name + std::string(kUnfinishedExtension));
  const fs::path path = folder / (name + std::string(kEntryExtension));
  FileDescriptor fd(::open(unfinished.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return std::nullopt;
  // Locked before it has its name, so that a sweep never finds it unlocked while its export runs.
  if (::flock(fd.get(), LOCK_EX) != 0 || !writeAll(fd.get(), entryText(leftovers)) ||
      ::rename(unfinished.c_str(), path.c_str()) != 0) {
    ::unlink(unfinished.c_str());
    return std::nullopt;
  }
  return Entry(path, std::move(fd));
}

std::optional<Entry> Entry::open(const std::vector<Leftover>& leftovers) {
  const auto folder = defaultFolder();
  if (!folder) return std::nullopt;
  return open(*folder, leftovers);
}

bool Entry::record(const std::vector<Leftover>& leftovers) {
  if (!fd_.valid()) return false;
  // Rewritten in place under its lock: a sweep reads it whole or, cut short by a crash, as no entry.
  const std::string text = entryText(leftovers);
  return ::ftruncate(fd_.get(), 0) == 0 && ::lseek(fd_.get(), 0, SEEK_SET) == 0 && writeAll(fd_.get(), text);
}

Entry& Entry::operator=(Entry&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
    fd_ = std::move(other.fd_);
  }
  return *this;
}

Entry::~Entry() { remove(); }

void Entry::remove() {
  if (!fd_.valid()) return;
  // Unlinked while still locked: a sweep never sees it without its lock.
  ::unlink(path_.c_str());
  fd_.close();
}

SweepResult sweep(const fs::path& folder) {
  SweepResult result;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return result;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(kEntryExtension) || name.ends_with(kUnfinishedExtension)) names.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const fs::path path = folder / name;
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) continue;
    // Held: its export is running.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    const auto text = readAll(fd.get());
    if (!text) continue;
    // An entry cut short while it was written lists nothing it is sure of.
    if (name.ends_with(kEntryExtension))
      for (const Leftover& leftover : readEntry(*text))
        if (removeLeftover(leftover)) ++result.files;
    if (::unlink(path.c_str()) == 0) ++result.entries;
  }
  return result;
}

}  // namespace vx::ExportLedger
