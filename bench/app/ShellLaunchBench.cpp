// The application from process start to what a person first sees with "--open": the main window
// mapped and painted (the recorder bar's launch is LaunchBench.cpp). The design-sheet process
// (AppBench.cpp) is the floor: the same program starting Qt and drawing once, without a display.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

extern char** environ;

namespace vx::ShellLaunchBenches {
namespace {

namespace fs = std::filesystem;

const char* display() {
  const char* test = std::getenv("VEXMARA_TEST_DISPLAY");
  return test ? test : std::getenv("DISPLAY");
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

// A viewable top-level window of `pid` titled `title`, 0 when there is none yet.
xcb_window_t findWindow(xcb_connection_t* c, pid_t pid, const std::string& title) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID"), nameAtom = atom(c, "_NET_WM_NAME");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    const xcb_window_t w = children[i];
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) continue;
    auto* owner =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours =
        owner && xcb_get_property_value_length(owner) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(owner)) == static_cast<std::uint32_t>(pid);
    std::free(owner);
    if (!ours) continue;
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            static_cast<std::size_t>(xcb_get_property_value_length(name))) == title) {
      found = w;
    }
    std::free(name);
  }
  std::free(tree);
  return found;
}

// Whether the centre of `window` shows something other than black (the canvas has been painted).
bool isPainted(xcb_connection_t* c, xcb_window_t window) {
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return false;
  const auto x = static_cast<std::int16_t>(geometry->width / 2),
             y = static_cast<std::int16_t>(geometry->height / 2);
  std::free(geometry);
  auto* image =
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
  if (!image) return false;
  const std::uint8_t* pixel = xcb_get_image_data(image);
  const bool painted = xcb_get_image_data_length(image) >= 3 && (pixel[0] | pixel[1] | pixel[2]) != 0;
  std::free(image);
  return painted;
}

struct Launch {
  fs::path home;
  std::vector<std::string> environment;

  Launch() {
    home = fs::temp_directory_path() / ("vexmara-launch-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      for (const char* replaced : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                                   "DISPLAY=", "QT_QPA_PLATFORM=", "VEXMARA_ALLOW_CAPTURE="}) {
        if (entry.starts_with(replaced)) goto skip;
      }
      environment.push_back(entry);
    skip:;
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
    environment.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    environment.push_back(std::string("DISPLAY=") + display());
    environment.push_back("QT_QPA_PLATFORM=xcb");
  }
  ~Launch() {
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }

  pid_t start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VEXMARA_APP_PATH);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void BM_LaunchOpenToMainWindowPainted(benchmark::State& state) {
  if (!display()) return state.SkipWithError("no X display (VEXMARA_TEST_DISPLAY or DISPLAY)");
  xcb_connection_t* c = xcb_connect(display(), nullptr);
  Launch launch;
  const fs::path url = launch.home / "Bench.recproj";
  const ProjectPackage package{url};
  (void)package.createDirectories();
  DemoProject project;
  project.id = UUID::random();
  project.name = "Bench";
  project.timeline = Timeline("recording.mov", 10);
  (void)package.save(project);
  for (auto _ : state) {
    const pid_t pid = launch.start({"--open", url.string()});
    xcb_window_t window = 0;
    if (!waitUntil([&] { return (window = findWindow(c, pid, "Vexmara")) != 0 && isPainted(c, window); })) {
      state.SkipWithError("no painted main window");
    }
    state.PauseTiming();
    Launch::stop(pid);
    state.ResumeTiming();
  }
  xcb_disconnect(c);
}
BENCHMARK(BM_LaunchOpenToMainWindowPainted)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace vx::ShellLaunchBenches
