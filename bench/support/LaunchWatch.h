#pragma once
// Programs started as a desktop starts them (a private home, cache and runtime folder, the X
// display, no terminal) and watched from outside on the X server: a window of the process mapped,
// and drawn (its pixels read back), and the main thread's processor time from /proc.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vx::bench {

inline const char* launchDisplay() {
  const char* test = std::getenv("VEXMARA_TEST_DISPLAY");
  return test ? test : std::getenv("DISPLAY");
}

class LaunchWatch {
 public:
  LaunchWatch() {
    namespace fs = std::filesystem;
    home_ = fs::temp_directory_path() / ("vexmara-launch-watch-" + std::to_string(::getpid()));
    fs::create_directories(home_ / "run");
    ::chmod((home_ / "run").c_str(), 0700);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                               "MESA_SHADER_CACHE_DIR=", "XDG_RUNTIME_DIR=", "DISPLAY=", "QT_QPA_PLATFORM=",
                               "VEXMARA_ALLOW_CAPTURE="}) {
        replaced = replaced || entry.starts_with(name);
      }
      if (!replaced) environment_.push_back(entry);
    }
    environment_.push_back("HOME=" + home_.string());
    environment_.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
    environment_.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
    // Mesa keeps its compiled shaders under the account's home, not $HOME, unless told: the first
    // launch finds the cache empty, as after an install.
    environment_.push_back("XDG_CACHE_HOME=" + (home_ / "cache").string());
    environment_.push_back("XDG_RUNTIME_DIR=" + (home_ / "run").string());
    environment_.push_back(std::string("DISPLAY=") + launchDisplay());
    environment_.push_back("QT_QPA_PLATFORM=xcb");
    connection_ = xcb_connect(launchDisplay(), nullptr);
    pidAtom_ = atom("_NET_WM_PID");
    nameAtom_ = atom("_NET_WM_NAME");
  }
  ~LaunchWatch() {
    xcb_disconnect(connection_);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  LaunchWatch(const LaunchWatch&) = delete;
  LaunchWatch& operator=(const LaunchWatch&) = delete;

  // `program` with `arguments`, its standard error discarded.
  pid_t start(const std::string& program, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment_) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  static bool ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
  }

  // A viewable top-level window of `pid` titled `title`, 0 when there is none yet.
  xcb_window_t findWindow(pid_t pid, const std::string& title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      if (isViewable(children[i]) && ownedBy(children[i], pid) && titleOf(children[i]) == title) found = children[i];
    }
    std::free(tree);
    return found;
  }

  // Whether the pixels across the middle of `window` show something other than black: drawn.
  bool isPainted(xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return false;
    const auto width = geometry->width, height = geometry->height;
    std::free(geometry);
    for (const int part : {1, 2, 3}) {
      const auto x = static_cast<std::int16_t>(width * part / 4), y = static_cast<std::int16_t>(height / 2);
      auto* image = xcb_get_image_reply(
          connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
      if (!image) return false;
      const std::uint8_t* pixel = xcb_get_image_data(image);
      const bool drawn = xcb_get_image_data_length(image) >= 3 && (pixel[0] | pixel[1] | pixel[2]) != 0;
      std::free(image);
      if (!drawn) return false;
    }
    return true;
  }

  // Polls `done` every 2 ms for at most a minute.
  static bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The main thread's processor time so far, from its schedstat (nanoseconds on the processor,
  // then waiting for one).
  struct ThreadTime {
    double onCPUms = 0;
    double waitingms = 0;
  };
  static std::optional<ThreadTime> mainThreadTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    std::uint64_t onCPU = 0, waiting = 0;
    if (!(in >> onCPU >> waiting)) return std::nullopt;
    return ThreadTime{static_cast<double>(onCPU) / 1e6, static_cast<double>(waiting) / 1e6};
  }

  const std::filesystem::path& home() const { return home_; }
  // The watcher's own connection to the X server, for a look at a window's pixels of one's own.
  xcb_connection_t* connection() const { return connection_; }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
  }
  bool isViewable(xcb_window_t w) {
    auto* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }
  bool ownedBy(xcb_window_t w, pid_t pid) {
    auto* owner = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = owner && xcb_get_property_value_length(owner) >= 4 &&
                      *static_cast<const std::uint32_t*>(xcb_get_property_value(owner)) ==
                          static_cast<std::uint32_t>(pid);
    std::free(owner);
    return ours;
  }
  std::string titleOf(xcb_window_t w) {
    auto* name = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, w, nameAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::string title;
    if (name)
      title.assign(static_cast<const char*>(xcb_get_property_value(name)),
                   static_cast<std::size_t>(xcb_get_property_value_length(name)));
    std::free(name);
    return title;
  }

  std::filesystem::path home_;
  std::vector<std::string> environment_;
  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE, nameAtom_ = XCB_ATOM_NONE;
};

}  // namespace vx::bench
