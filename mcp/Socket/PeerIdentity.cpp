#include "mcp/Socket/PeerIdentity.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace vx {
namespace {

// The fourth field of /proc/<pid>/stat. The second, the command name in parentheses, may itself hold
// spaces and parentheses, so the fields are counted from its last ')'.
std::optional<pid_t> parentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), {}};
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  char state = 0;
  int ppid = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid <= 0) return std::nullopt;
  return static_cast<pid_t>(ppid);
}

std::string executableOf(pid_t pid) {
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) == target.size()) return {};
  target.resize(static_cast<std::size_t>(length));
  return target;
}

}  // namespace

std::expected<PeerIdentity, SocketError> PeerIdentity::ofConnection(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::unexpected(SocketError::system("getsockopt", errno));
  }
  PeerIdentity peer{credentials.pid, credentials.uid, {}};
  if (const auto parent = parentOf(credentials.pid)) peer.parentExecutable = executableOf(*parent);
  return peer;
}

}  // namespace vx
