#include "appmodel/FileViewer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Util/DetachedSpawn.h"
#include "core/Util/FileURL.h"
#include "platform/display/DesktopFiles.h"

namespace vx::FileViewer {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr int kAnswerWaitMilliseconds = 5000;
constexpr int kAnswerPollMilliseconds = 20;

std::optional<fs::path> findProgram(std::string_view name, std::string_view searchPath) {
  while (true) {
    const auto colon = searchPath.find(':');
    const std::string_view folder = searchPath.substr(0, colon);
    // Only absolute entries: the program is started by its absolute path.
    if (folder.starts_with('/')) {
      const fs::path candidate = fs::path(folder) / name;
      std::error_code error;
      if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, error)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath.remove_prefix(colon + 1);
  }
}

const char* searchPathOfProcess() {
  const char* path = std::getenv("PATH");
  return path && *path ? path : kDefaultSearchPath;
}

}  // namespace

bool openFolder(const fs::path& folder, std::string_view searchPath) {
  const auto program = findProgram("xdg-open", searchPath);
  if (!program) return false;
  const std::vector<std::string> argv{"xdg-open", folder.string()};
  const auto pid = DetachedSpawn::start(program->string(), argv);
  if (!pid) return false;
  // xdg-open hands the folder to a file manager and ends, or ends at once with a failure when it
  // finds none; one still running after the wait has opened something that it waits on.
  for (int waited = 0; waited < kAnswerWaitMilliseconds; waited += kAnswerPollMilliseconds) {
    int status = 0;
    const pid_t ended = ::waitpid(*pid, &status, WNOHANG);
    if (ended == *pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 && errno != EINTR) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerPollMilliseconds));
  }
  std::thread([pid = *pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool openFolder(const fs::path& folder) { return openFolder(folder, searchPathOfProcess()); }

bool reveal(const fs::path& file, std::string_view searchPath) {
  if (DesktopFiles::showInFileManager(FileURL::fromPath(file, false))) return true;
  return openFolder(file.parent_path(), searchPath);
}

bool reveal(const fs::path& file) { return reveal(file, searchPathOfProcess()); }

}  // namespace vx::FileViewer
