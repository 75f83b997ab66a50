#include "core/Util/ExportLedger.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/Project/XDGUserDirectory.h"
#include "core/Util/UUID.h"

namespace vx::ExportLedger {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEntryExtension = ".json";
// An entry being written: renamed to its ".json" name once it is whole and locked.
constexpr std::string_view kUnfinishedExtension = ".new";
// An entry lists two or three paths; anything larger is no entry of ours.
constexpr off_t kLargestEntry = 64 * 1024;

const char* kindName(LeftoverKind kind) { return kind == LeftoverKind::claim ? "claim" : "partial"; }

std::string encode(const std::vector<Leftover>& leftovers) {
  nlohmann::json list = nlohmann::json::array();
  for (const Leftover& leftover : leftovers)
    list.push_back({{"kind", kindName(leftover.kind)}, {"path", leftover.path.string()}});
  return nlohmann::json{{"leftovers", list}}.dump();
}

std::vector<Leftover> decode(const std::string& text) {
  std::vector<Leftover> leftovers;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("leftovers") || !json["leftovers"].is_array()) return leftovers;
  for (const auto& item : json["leftovers"]) {
    if (!item.is_object() || !item.contains("kind") || !item.contains("path")) continue;
    if (!item["kind"].is_string() || !item["path"].is_string()) continue;
    const std::string kind = item["kind"].get<std::string>();
    const fs::path path = item["path"].get<std::string>();
    if (!path.is_absolute() || (kind != "claim" && kind != "partial")) continue;
    leftovers.push_back({kind == "claim" ? LeftoverKind::claim : LeftoverKind::partial, path});
  }
  return leftovers;
}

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

// Removes one leftover, never through a link: a claim only while it is still an empty file.
void removeLeftover(const Leftover& leftover) {
  struct stat info {};
  if (::lstat(leftover.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (leftover.kind == LeftoverKind::claim && info.st_size != 0) return;
  ::unlink(leftover.path.c_str());
}

}  // namespace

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
  if (::flock(fd.get(), LOCK_EX) != 0 || !writeAll(fd.get(), encode(leftovers)) ||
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

int sweep(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(kEntryExtension) || name.ends_with(kUnfinishedExtension)) names.emplace_back(name);
  }
  ::closedir(dir);
  int removed = 0;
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
      for (const Leftover& leftover : decode(*text)) removeLeftover(leftover);
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace vx::ExportLedger
