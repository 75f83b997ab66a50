// The application from process start to what a person first sees with "--open" of an hour-long
// project and its movie: the editor showing the first preview frame (the recorder bar's launch is
// LaunchBench.cpp). The design-sheet process (AppBench.cpp) is the floor: the same program starting
// Qt and drawing once, without a display.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/HourLongProject.h"
#include "bench/support/LaunchWatch.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

extern char** environ;

namespace vx::ShellLaunchBenches {
namespace {

namespace fs = std::filesystem;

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

void BM_LaunchOpenToMainWindowPainted(benchmark::State& state) {
  if (!bench::launchDisplay()) return state.SkipWithError("no X display (VEXMARA_TEST_DISPLAY or DISPLAY)");
  const fs::path media = hourMedia();
  if (media.empty()) return state.SkipWithError("the hour's media could not be made with ffmpeg");
  bench::LaunchWatch watch;
  const fs::path url = watch.home() / "Hour.recproj";
  const ProjectPackage package{url};
  (void)package.createDirectories();
  for (const char* asset : {"recording.mov", "camera.mov", "microphone.m4a"})
    fs::copy_file(media / asset, package.assetURL(asset));
  (void)package.save(bench::hourLongProject());
  // Opened where it was left, mid-hour: the first frame is a seek into the movie.
  package.saveEditorState(EditorState{bench::kHour / 2 + 0.5});
  double running = 0, waiting = 0;
  std::vector<double> opens;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = watch.start(VEXMARA_APP_PATH, {"--open", url.string()});
    xcb_window_t window = 0;
    if (!bench::LaunchWatch::waitUntil([&] {
          return (window = watch.findWindow(pid, "Vexmara")) != 0 && watch.isPainted(window) &&
                 showsMovie(watch.connection(), window);
        })) {
      state.SkipWithError("no preview frame in the main window");
    }
    opens.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    if (const auto times = bench::LaunchWatch::mainThreadTime(pid)) {
      running += times->onCPUms;
      waiting += times->waitingms;
    }
    state.PauseTiming();
    bench::LaunchWatch::stop(pid);
    state.ResumeTiming();
  }
  const auto perLaunch = [&](double total) { return total / static_cast<double>(state.iterations()); };
  state.counters["main_thread_cpu_ms"] = perLaunch(running);
  state.counters["main_thread_waiting_ms"] = perLaunch(waiting);
  // Every open counts: the first, whose fresh cache holds no compiled shader, with the rest.
  if (!opens.empty()) {
    state.counters["first_ms"] = opens.front();
    std::sort(opens.begin(), opens.end());
    state.counters["median_ms"] = opens[opens.size() / 2];
    state.counters["longest_ms"] = opens.back();
  }
}
BENCHMARK(BM_LaunchOpenToMainWindowPainted)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace vx::ShellLaunchBenches
