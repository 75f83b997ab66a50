#include "appmodel/FileViewer.h"

#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/FileURL.h"
#include "core/Util/DetachedSpawn.h"

namespace vx::FileViewer {

namespace {

namespace fs = std::filesystem;

constexpr int kBusTimeoutMilliseconds = 3000;
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

bool showItem(const fs::path& file) {
  GError* rawError = nullptr;
  const std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
  std::unique_ptr<GError, ErrorFree> error(rawError);
  if (!bus) return false;
  const std::string uri = FileURL::fromPath(file, false);
  const char* uris[] = {uri.c_str(), nullptr};
  rawError = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kBusTimeoutMilliseconds, nullptr, &rawError);
  error.reset(rawError);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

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

bool openFolder(const fs::path& folder, std::string_view searchPath) {
  const auto program = findProgram("xdg-open", searchPath);
  if (!program) return false;
  const std::vector<std::string> argv{"xdg-open", folder.string()};
  const auto pid = DetachedSpawn::start(program->string(), argv);
  if (!pid) return false;
  std::thread([pid = *pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool reveal(const fs::path& file, std::string_view searchPath) {
  if (showItem(file)) return true;
  return openFolder(file.parent_path(), searchPath);
}

bool reveal(const fs::path& file) {
  const char* path = std::getenv("PATH");
  return reveal(file, path && *path ? path : kDefaultSearchPath);
}

}  // namespace vx::FileViewer
