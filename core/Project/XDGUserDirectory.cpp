#include "core/Project/XDGUserDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Util/AtomicFile.h"

namespace vx::XDGUserDirectory {

namespace {

// A user-dirs.dirs of a few lines; anything far larger is not one.
constexpr std::size_t kLargestConfig = 1 << 20;

constexpr std::string_view kHomeVariable = "$HOME";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value of one `XDG_<KEY>_DIR="…"` line, as the line sets it; nothing for other lines.
std::optional<std::filesystem::path> valueOf(std::string_view line, std::string_view name,
                                             const std::filesystem::path& home) {
  line = trimmed(line);
  if (!line.starts_with(name)) return std::nullopt;
  line = trimmed(line.substr(name.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trimmed(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool relativeToHome = false;
  if (line.starts_with(kHomeVariable)) {
    relativeToHome = true;
    line.remove_prefix(kHomeVariable.size());
    if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  if (!closed) return std::nullopt;
  if (!relativeToHome) return std::filesystem::path(value);
  while (value.starts_with('/')) value.erase(0, 1);
  return value.empty() ? home : home / value;
}

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> parse(std::string_view userDirs, std::string_view key,
                                           const std::filesystem::path& home) {
  const std::string name = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::filesystem::path> found;
  std::size_t start = 0;
  while (start <= userDirs.size()) {
    const std::size_t end = std::min(userDirs.find('\n', start), userDirs.size());
    const std::string_view line = userDirs.substr(start, end - start);
    if (!trimmed(line).starts_with('#')) {
      if (auto value = valueOf(line, name, home)) found = std::move(value);
    }
    start = end + 1;
  }
  return found;
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
      !result->pw_dir || result->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(result->pw_dir);
}

std::optional<std::filesystem::path> locate(std::string_view key, std::string_view fallbackName) {
  const auto home = homeFolder();
  if (!home) return std::nullopt;
  const std::filesystem::path config = absoluteVariable("XDG_CONFIG_HOME").value_or(*home / ".config");
  // Opened as every outside file is: a FIFO there would hold every lookup of a folder for good.
  if (const auto text = AtomicFile::read(config / "user-dirs.dirs", kLargestConfig)) {
    if (auto folder = parse(*text, key, *home)) return folder;
  }
  return *home / fallbackName;
}

}  // namespace vx::XDGUserDirectory
