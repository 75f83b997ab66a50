#include "capture/RecordingsFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace vx::RecordingsFolder {

namespace {

constexpr const char* kSubpath = "Vexmara/Recordings";

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

bool isDirectory(const std::filesystem::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A real folder (not a link) owned by this user that nobody else may enter.
bool isPrivateFolder(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> dataFolder() {
  if (auto data = absoluteVariable("XDG_DATA_HOME")) return data;
  if (auto home = homeFolder(); home && isDirectory(*home)) return *home / ".local/share";
  return std::nullopt;
}

std::unexpected<std::error_code> failure(int error) {
  return std::unexpected(std::error_code(error, std::generic_category()));
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> defaultLocation() {
  if (auto data = dataFolder()) return *data / kSubpath;
  if (auto runtime = absoluteVariable("XDG_RUNTIME_DIR"); runtime && isPrivateFolder(*runtime)) {
    return *runtime / kSubpath;
  }
  const auto base = absoluteVariable("TMPDIR").value_or("/tmp");
  std::string pattern = (base / "vexmara-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return failure(errno);
  // mkdtemp makes it 0700; a folder that is not ours after all is refused.
  if (!isPrivateFolder(pattern)) return failure(EACCES);
  return std::filesystem::path(pattern) / kSubpath;
}

}  // namespace vx::RecordingsFolder

namespace vx {

std::string RecordingsFolderError::message() const {
  switch (kind) {
    case Kind::unreachable:
      return fmt::format("{} couldn't be opened: {}.", folder.string(), cause.message());
    case Kind::notAFolder:
      return fmt::format("{} is not a folder, so Vexmara can't record into it.", folder.string());
    case Kind::notYours:
      return fmt::format(
          "{} leads to a folder that belongs to another user, so Vexmara won't record into it or remove "
          "anything from it. Point it at a folder of your own.",
          folder.string());
    case Kind::openToOthers:
      return fmt::format(
          "{} leads to a folder every user may change, so Vexmara won't record into it or remove anything "
          "from it. Point it at a folder only you may change.",
          folder.string());
  }
  return {};
}

}  // namespace vx

namespace vx::RecordingsFolder {

std::expected<FileDescriptor, RecordingsFolderError> openChecked(const std::filesystem::path& folder) {
  using Kind = RecordingsFolderError::Kind;
  const auto refused = [&](Kind kind, int error = 0) {
    return std::unexpected(
        RecordingsFolderError{kind, folder, std::error_code(error, std::generic_category())});
  };
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return refused(errno == ENOTDIR ? Kind::notAFolder : Kind::unreachable, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return refused(Kind::unreachable, errno);
  if (!S_ISDIR(info.st_mode)) return refused(Kind::notAFolder, ENOTDIR);
  if (info.st_uid != geteuid()) return refused(Kind::notYours, EACCES);
  if ((info.st_mode & S_IWOTH) != 0) return refused(Kind::openToOthers, EACCES);
  return fd;
}

std::expected<void, std::error_code> create(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& component : folder.lexically_normal()) {
    partial /= component;
    if (component.empty() || component == partial.root_path()) continue;
    if (mkdir(partial.c_str(), 0700) == 0 || (errno == EEXIST && isDirectory(partial))) continue;
    return failure(errno == EEXIST ? ENOTDIR : errno);
  }
  return {};
}

}  // namespace vx::RecordingsFolder
