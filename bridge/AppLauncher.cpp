#include "bridge/AppLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "bridge/LaunchReason.h"
#include "core/Util/DetachedSpawn.h"

namespace vx {

namespace {

constexpr const char* applicationName = "vexmara";
// What of the program's standard error is kept: enough for its reason, bounded for a program that
// then runs for days.
constexpr off_t kKeptErrorBytes = 64 * 1024;
constexpr std::string_view kEndedOpening = "Vexmara ended as it started";

// Programs whose watchers have gone while they still ran: reaped at the next launch once they end,
// so that a bridge that outlives its application keeps no zombie of it.
std::mutex releasedMutex;
std::vector<pid_t> released;

void reapReleased() {
  std::scoped_lock hold(releasedMutex);
  std::erase_if(released, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// A sealed memory file of kKeptErrorBytes: writes past its end fail, so it never grows.
int errorRecord() {
  const int fd = ::memfd_create("vexmara-launch-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (::ftruncate(fd, kKeptErrorBytes) != 0 ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string LaunchError::message() const {
  switch (kind) {
    case Kind::notFound:
      return path + " not found";
    case Kind::spawnFailed:
      return "launch failed: " + std::system_category().message(code);
  }
  return {};
}

LaunchedApp::~LaunchedApp() {
  if (errors_ >= 0) ::close(errors_);
  if (ended_) return;
  if (::waitpid(pid_, nullptr, WNOHANG) != 0) return;
  std::scoped_lock hold(releasedMutex);
  released.push_back(pid_);
}

std::optional<std::string> LaunchedApp::failure() {
  if (ended_) return std::nullopt;
  int status = 0;
  const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
  if (waited == 0) return std::nullopt;
  ended_ = true;
  // Reaped elsewhere: its status is gone, its words are not.
  const bool known = waited == pid_;
  if (known && WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;

  std::string said;
  if (errors_ >= 0) {
    // The file offset is the one the program wrote at: what it wrote.
    const off_t written = ::lseek(errors_, 0, SEEK_CUR);
    if (written > 0) {
      said.resize(static_cast<std::size_t>(written));
      const ssize_t got = ::pread(errors_, said.data(), said.size(), 0);
      said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  const std::string line = LaunchReason::of(said);
  if (!line.empty()) return fmt::format("{}: {}", kEndedOpening, line);
  if (!known) return std::nullopt;
  if (WIFSIGNALED(status)) {
    return fmt::format("{}, ended by signal {} ({}).", kEndedOpening, WTERMSIG(status),
                       ::strsignal(WTERMSIG(status)));
  }
  return fmt::format("{}, with exit status {}.", kEndedOpening, WEXITSTATUS(status));
}

namespace AppLauncher {

std::string applicationPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / applicationName).string();
}

std::expected<std::unique_ptr<LaunchedApp>, LaunchError> launch(const std::string& path) {
  reapReleased();
  if (::access(path.c_str(), X_OK) != 0)
    return std::unexpected(LaunchError{LaunchError::Kind::notFound, path});

  // Without a record of its errors the program still starts, its standard error on /dev/null.
  const int errors = errorRecord();
  const std::array<std::string, 2> arguments{path, std::string(launchArgument)};
  auto started = DetachedSpawn::start(path, arguments, errors);
  if (!started) {
    if (errors >= 0) ::close(errors);
    return std::unexpected(LaunchError{LaunchError::Kind::spawnFailed, path, started.error().code});
  }
  return std::make_unique<LaunchedApp>(*started, errors);
}

}  // namespace AppLauncher
}  // namespace vx
