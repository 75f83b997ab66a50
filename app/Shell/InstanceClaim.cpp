#include "app/Shell/InstanceClaim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "mcp/MCPSocketPath.h"

namespace vx::InstanceClaim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr auto kLongestWait = std::chrono::milliseconds(1000);

int remainingMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kLongestWait).count());
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// One connection: the line out, then the first's acknowledgement (any byte) back.
bool sendOnce(const fs::path& socketPath, std::string_view line, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool acknowledged = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && writeAll(fd, line)) {
    while (Clock::now() < deadline) {
      pollfd readable{fd, POLLIN, 0};
      const int ready = ::poll(&readable, 1, remainingMilliseconds(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      char byte = 0;
      acknowledged = ::recv(fd, &byte, 1, 0) == 1;
      break;
    }
  }
  ::close(fd);
  return acknowledged;
}
}  // namespace

fs::path defaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') return runtime;
  // Never a folder other users can make first: the agent socket's, under the home folder.
  if (const auto socket = MCPSocketPath::defaultPath()) {
    std::error_code ignored;
    fs::create_directories(socket->parent_path(), ignored);
    return socket->parent_path();
  }
  const fs::path folder = fs::temp_directory_path() / ("vexmara-" + std::to_string(::getuid()));
  // A folder already there is checked by claim like any other.
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

bool isPrivateFolder(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<int> takeLock(const fs::path& folder) {
  // Close-on-exec: a relaunch's waiting shell must not keep the lock of the process it replaces.
  const int fd = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return std::nullopt;
}

bool handOver(const fs::path& socketPath, std::string_view line, std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  while (Clock::now() < deadline) {
    if (sendOnce(socketPath, line, deadline)) return true;
    std::this_thread::sleep_for(kRetryPause);
  }
  return false;
}

std::string encode(std::span<const std::string> arguments) {
  // Bytes that are not UTF-8 become U+FFFD, as the first instance would read them anyway.
  const nlohmann::json array(std::vector<std::string>(arguments.begin(), arguments.end()));
  return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

InstanceRole claim(const fs::path& folder, std::span<const std::string> arguments, int& lockFD,
                   std::chrono::milliseconds within) {
  if (!isPrivateFolder(folder)) return InstanceRole::refused;
  // The holder may be quitting: it stops listening before it lets go of the lock, so a launch in
  // between (an agent's bridge relaunching the application it just lost) takes the lock once it is
  // free rather than waiting out the whole reach time for a listener that is gone.
  const std::string line = encode(arguments);
  const auto deadline = Clock::now() + within;
  for (;;) {
    if (const auto fd = takeLock(folder)) {
      lockFD = *fd;
      return InstanceRole::first;
    }
    if (Clock::now() >= deadline) return InstanceRole::unreachable;
    if (sendOnce(folder / kSocketName, line, deadline)) return InstanceRole::handedOff;
    std::this_thread::sleep_for(kRetryPause);
  }
}

void passOn(int lockFD) {
  ::fcntl(lockFD, F_SETFD, ::fcntl(lockFD, F_GETFD) & ~FD_CLOEXEC);
  ::setenv(kInheritedLockVariable, std::to_string(lockFD).c_str(), 1);
}

std::optional<int> inherited(const fs::path& folder) {
  const char* named = std::getenv(kInheritedLockVariable);
  const std::string text = named ? named : "";
  ::unsetenv(kInheritedLockVariable);
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || fd < 0) return std::nullopt;
  // Only the folder's own lock file, locked by this process (flock again on the same open file
  // succeeds), stands for the one instance; anything else is left alone and the claim made anew.
  struct stat held {}, file {};
  if (!isPrivateFolder(folder) || ::fstat(fd, &held) != 0 || ::lstat((folder / kLockName).c_str(), &file) != 0 ||
      !S_ISREG(file.st_mode) || held.st_dev != file.st_dev || held.st_ino != file.st_ino ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  return fd;
}

}  // namespace vx::InstanceClaim
