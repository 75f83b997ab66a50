#pragma once
// What the capture benchmarks share: an Xvfb of their own, a full-screen window animated at 60 Hz,
// CPU clocks, and `ffmpeg -f x11grab` encoding the same screen with libx264 beside them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11/X11Desktop.h"

extern char** environ;

namespace vx::bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The engine's H.264 preset.
constexpr const char* kX264Preset = "veryfast";

inline double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

inline double threadCPU() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

inline double processCPU() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline std::optional<pid_t> spawn(const std::vector<std::string>& arguments, int keepFd = -1,
                                  const char* output = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, output, O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  (void)keepFd;
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return std::nullopt;
  return pid;
}

// An Xvfb of its own, on the first free display number.
class OwnXServer {
 public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    auto pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                      "-nolisten", "tcp", "-noreset"},
                     fds[1], "/dev/null");
    close(fds[1]);
    if (!pid) {
      close(fds[0]);
      return;
    }
    pid_ = *pid;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::optional<std::string>& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> name_;
};

// The desktop of an Xvfb started for one benchmark, and the display it shows first.
struct OwnDesktop {
  std::string display;
  std::unique_ptr<Desktop> desktop;
  DisplayInfo main;
};

// Opens `server`'s desktop; where that fails, the benchmark is skipped with the reason.
inline std::optional<OwnDesktop> openOwnDesktop(benchmark::State& state, const OwnXServer& server) {
  if (!server.name()) {
    state.SkipWithError("Xvfb did not start");
    return std::nullopt;
  }
  auto desktop = openX11Desktop(*server.name());
  if (!desktop) {
    state.SkipWithError(desktop.error().message().c_str());
    return std::nullopt;
  }
  const auto displays = (*desktop)->displays();
  if (!displays || displays->empty()) {
    state.SkipWithError("the X server shows no display");
    return std::nullopt;
  }
  return OwnDesktop{*server.name(), std::move(*desktop), displays->front()};
}

// What an Animator shows: the whole screen repainted, a 9×9 spot of a still screen repainted (a
// pulsing dot), or a still screen.
enum class AnimatedScene { whole, spot, still };

// Repaints a full-screen window in a new colour with a moving bar 60 times a second (or only a spot
// of it, or nothing), and counts the CPU time it spends itself so that it can be left out of the
// engine's.
class Animator {
 public:
  explicit Animator(const std::string& display, AnimatedScene scene = AnimatedScene::whole) : scene_(scene) {
    thread_ = std::jthread([this, display](std::stop_token stop) { run(stop, display); });
  }
  double cpuSeconds() const { return cpu_.load(); }

  static constexpr int spotSide = 9;
  static constexpr xcb_rectangle_t spot{1880, 20, spotSide, spotSide};

 private:
  void run(std::stop_token stop, const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t still = 0x202020;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1920, 1080, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &still);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_flush(c);
    const double start = threadCPU();
    for (std::uint32_t frame = 0; !stop.stop_requested(); ++frame) {
      if (scene_ == AnimatedScene::whole) {
        const std::uint32_t background = (frame * 0x030507u) & 0xffffffu;
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &background);
        xcb_clear_area(c, 0, window, 0, 0, 0, 0);
        const std::uint32_t foreground = ~background & 0xffffffu;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t bar{static_cast<std::int16_t>((frame * 24) % 1920), 0, 120, 1080};
        xcb_poly_fill_rectangle(c, window, gc, 1, &bar);
      } else if (scene_ == AnimatedScene::spot) {
        const std::uint32_t colour = (frame * 9) & 0xff;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(c, window, gc, 1, &spot);
      }
      if (scene_ != AnimatedScene::still)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      cpu_ = threadCPU() - start;
      std::this_thread::sleep_for(16ms);
    }
    xcb_disconnect(c);
  }

  const AnimatedScene scene_;
  std::atomic<double> cpu_{0};
  std::jthread thread_;
};

inline long countFrames(const fs::path& movie) {
  const std::string command =
      "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
      "stream=nb_read_packets -of csv=p=0 '" +
      movie.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  long frames = 0;
  if (fscanf(pipe, "%ld", &frames) != 1) frames = 0;
  pclose(pipe);
  return frames;
}

// What `ffmpeg -f x11grab` made of the screen in the same time, at the same rate and preset; its
// frames are the ones it grabbed (passed through, not filled up to the rate).
struct FFmpegGrab {
  double frames = 0;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  bool ran = false;
};

inline FFmpegGrab grabWithFFmpeg(const std::string& display, int fps, std::chrono::seconds length,
                                 const fs::path& folder) {
  FFmpegGrab result;
  const fs::path movie = folder / "ffmpeg.mp4";
  const auto start = std::chrono::steady_clock::now();
  const auto pid = spawn({"ffmpeg",      "-nostdin",    "-loglevel",
                          "error",       "-y",          "-f",
                          "x11grab",     "-framerate",  std::to_string(fps),
                          "-video_size", "1920x1080",   "-i",
                          display,       "-t",          std::to_string(length.count()),
                          "-c:v",        "libx264",     "-preset",
                          kX264Preset,   "-pix_fmt",    "yuv420p",
                          "-fps_mode",   "passthrough", movie.string()},
                         -1, (folder / "ffmpeg.log").c_str());
  if (!pid) return result;
  int status = 0;
  rusage usage{};
  wait4(*pid, &status, 0, &usage);
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result.frames = static_cast<double>(countFrames(movie));
  result.ran = true;
  return result;
}

}  // namespace vx::bench
