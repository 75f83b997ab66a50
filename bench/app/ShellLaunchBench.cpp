// The application from process start to what a person first sees with "--open" of an hour-long
// project and its movie: the editor showing the first preview frame (the recorder bar's launch is
// LaunchBench.cpp). The design-sheet process (AppBench.cpp) is the floor: the same program starting
// Qt and drawing once, without a display.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/HourLongProject.h"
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

// The colour of the hour's movie, far from any colour of the interface, and how far the preview's
// picture of it may stray (the round trip through YUV and the proxy's scaling).
constexpr std::uint8_t kMovieColour[3] = {40, 200, 40};
constexpr int kColourSlack = 14;
constexpr int kMovieRun = 16;

// Whether some row of `window` shows a run of the movie's colour: the preview has painted a frame
// of the recording (before that it shows its clear colour, then a card or the background).
bool showsMovie(xcb_connection_t* c, xcb_window_t window) {
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return false;
  const int width = geometry->width, height = geometry->height;
  std::free(geometry);
  bool found = false;
  for (int row = 1; row < 16 && !found; ++row) {
    const auto y = static_cast<std::int16_t>(height * row / 16);
    auto* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, y, static_cast<std::uint16_t>(width), 1, ~0u),
        nullptr);
    if (!image) return false;
    const std::uint8_t* pixels = xcb_get_image_data(image);
    const int count = std::min(width, xcb_get_image_data_length(image) / 4);
    int run = 0;
    for (int x = 0; x < count && !found; ++x) {
      // 32 bits a pixel on a 24-bit visual: blue, green, red, unused.
      const std::uint8_t* p = pixels + 4 * x;
      const bool movie = std::abs(p[2] - kMovieColour[0]) <= kColourSlack &&
                         std::abs(p[1] - kMovieColour[1]) <= kColourSlack &&
                         std::abs(p[0] - kMovieColour[2]) <= kColourSlack;
      run = movie ? run + 1 : 0;
      found = run >= kMovieRun;
    }
    std::free(image);
  }
  return found;
}

// Runs `command` (no shell) to its end; whether it succeeded.
bool run(std::vector<std::string> command) {
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The hour's media, made once with the ffmpeg tool and kept beside the benchmark program: a screen
// movie in the recorder's form (H.264, a key frame a second) but small and of one colour, a camera
// movie and the microphone, each an hour long. Empty when they cannot be made.
fs::path hourMedia() {
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "hour-media";
  const fs::path ready = folder / "ready";
  if (fs::exists(ready)) return folder;
  fs::create_directories(folder);
  const std::string hour = std::to_string(static_cast<int>(bench::kHour));
  const std::string colour = fmt::format("color=c=0x{:02x}{:02x}{:02x}:s=640x360:r=30", kMovieColour[0],
                                         kMovieColour[1], kMovieColour[2]);
  const bool made =
      run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", colour, "-t", hour, "-c:v", "libx264", "-preset",
           "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", (folder / "recording.mov").string()}) &&
      run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=gray:s=320x240:r=30", "-t", hour, "-c:v",
           "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p",
           (folder / "camera.mov").string()}) &&
      run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", hour, "-c:a",
           "aac", "-b:a", "32k", (folder / "microphone.m4a").string()});
  if (!made) return {};
  std::ofstream(ready) << "made\n";
  return folder;
}

// The main thread's processor time and its wait for a processor so far, in milliseconds, from
// /proc/<pid>/schedstat (the figures of a process's first thread).
std::pair<double, double> mainThreadTimes(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
  double running = 0, waiting = 0;
  file >> running >> waiting;
  return {running / 1e6, waiting / 1e6};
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
  const fs::path media = hourMedia();
  if (media.empty()) return state.SkipWithError("the hour's media could not be made with ffmpeg");
  xcb_connection_t* c = xcb_connect(display(), nullptr);
  Launch launch;
  const fs::path url = launch.home / "Hour.recproj";
  const ProjectPackage package{url};
  (void)package.createDirectories();
  for (const char* asset : {"recording.mov", "camera.mov", "microphone.m4a"})
    fs::copy_file(media / asset, package.assetURL(asset));
  (void)package.save(bench::hourLongProject());
  // Opened where it was left, mid-hour: the first frame is a seek into the movie.
  package.saveEditorState(EditorState{bench::kHour / 2 + 0.5});
  double running = 0, waiting = 0;
  for (auto _ : state) {
    const pid_t pid = launch.start({"--open", url.string()});
    xcb_window_t window = 0;
    if (!waitUntil([&] {
          return (window = findWindow(c, pid, "Vexmara")) != 0 && isPainted(c, window) &&
                 showsMovie(c, window);
        })) {
      state.SkipWithError("no preview frame in the main window");
    }
    const auto [ran, waited] = mainThreadTimes(pid);
    running += ran;
    waiting += waited;
    state.PauseTiming();
    Launch::stop(pid);
    state.ResumeTiming();
  }
  const auto perLaunch = [&](double total) { return total / static_cast<double>(state.iterations()); };
  state.counters["main_thread_cpu_ms"] = perLaunch(running);
  state.counters["main_thread_waiting_ms"] = perLaunch(waiting);
  xcb_disconnect(c);
}
BENCHMARK(BM_LaunchOpenToMainWindowPainted)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace vx::ShellLaunchBenches
