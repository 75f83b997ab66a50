#include "app/Shell/SessionBusAddress.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace vx::SessionBusAddress {

namespace {

// A value in a D-Bus address: bytes outside the few that may stand as they are go as %hh.
std::string escapedValue(std::string_view value) {
  constexpr std::string_view plain = "-_/.\\*";
  constexpr std::string_view hex = "0123456789abcdef";
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric =
        (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (alphanumeric || plain.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> forEnvironment(const char* given, const char* runtimeFolder) {
  if (given != nullptr && *given != '\0') return std::nullopt;
  if (runtimeFolder == nullptr || runtimeFolder[0] != '/') return std::nullopt;
  std::string_view folder(runtimeFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return "unix:path=" + escapedValue(folder) + (folder == "/" ? "bus" : "/bus");
}

bool mayBeRunning(const char* address) {
  if (address == nullptr || *address == '\0') return false;
  constexpr std::string_view unixPath = "unix:path=";
  const std::string_view given(address);
  if (!given.starts_with(unixPath) || given.find_first_of(",;%") != std::string_view::npos) return true;
  struct stat st {};
  return ::stat(std::string(given.substr(unixPath.size())).c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void settle() {
  if (const auto address = forEnvironment(std::getenv(kVariable), std::getenv("XDG_RUNTIME_DIR")))
    ::setenv(kVariable, address->c_str(), 1);
}

}  // namespace vx::SessionBusAddress
