// Where the frame slots of a recording go: twenty seconds of an animated 1920×1080 screen at 60 and
// 30 fps, with and without this process's windows left out, through the screen stream (the X11 grabber, the
// grab stream, the sample queue and the segment writer with the real encoder) on an X server of its own,
// beside `ffmpeg -f x11grab` encoding the same screen with libx264 at the same preset in the same run. Lost
// slots are told apart by stage: a grab that overran its slot (reading and converting the picture), the grab
// thread waking late (the machine busy), the sample queue full, and the encoder refusing frames;
// the movie's own frame times are read back to show that the counts are what it shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/RecordingBesideFFmpeg.h"
#include "bench/support/ScratchFolder.h"
#include "capture/ScreenStream.h"
#include "capture/SegmentWriter.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"

namespace vx::ScreenStreamStagesBenches {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vx::bench;

constexpr auto kRecording = 20s;

// The real grabber, noting when each grab began and how long it took.
class TimedGrabber final : public ScreenGrabber {
 public:
  struct Grab {
    std::chrono::nanoseconds start;
    std::chrono::nanoseconds duration;
    bool changed;
  };

  explicit TimedGrabber(std::unique_ptr<ScreenGrabber> inner) : inner_(std::move(inner)) {}

  std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings& settings) override {
    auto opened = inner_->open(settings);
    if (!opened) return std::unexpected(opened.error());
    return std::make_unique<Timed>(std::move(*opened), *this);
  }
  std::vector<Grab> grabs() const {
    std::scoped_lock hold(mutex_);
    return grabs_;
  }

 private:
  class Timed final : public FrameGrabber {
   public:
    Timed(std::unique_ptr<FrameGrabber> inner, TimedGrabber& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    std::expected<ScreenFrame, GrabError> grab() override {
      const auto start = hostClock().now();
      auto frame = inner_->grab();
      const auto end = hostClock().now();
      std::scoped_lock hold(owner_.mutex_);
      owner_.grabs_.push_back({start, end - start, frame && frame->status == FrameStatus::complete});
      return frame;
    }

   private:
    std::unique_ptr<FrameGrabber> inner_;
    TimedGrabber& owner_;
  };

  std::unique_ptr<ScreenGrabber> inner_;
  mutable std::mutex mutex_;
  std::vector<Grab> grabs_;
};

// The frame times of the movie's first video stream, in seconds.
std::vector<double> packetTimes(const fs::path& movie) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" + movie.string() +
      "' 2>/dev/null";
  std::vector<double> times;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return times;
  double t = 0;
  while (fscanf(pipe, "%lf", &t) == 1) times.push_back(t);
  pclose(pipe);
  std::sort(times.begin(), times.end());
  return times;
}

void BM_ScreenStreamStagesBesideFFmpeg(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const bool withoutOwnWindows = state.range(1) != 0;
  OwnXServer server;
  auto opened = openOwnDesktop(state, server);
  if (!opened) return;
  const std::string& display = opened->display;
  Desktop& desktop = *opened->desktop;
  const auto filter =
      ScreenStream::makeFilter(desktop, CaptureTarget::display(opened->main.id), withoutOwnWindows);
  if (!filter) {
    state.SkipWithError(filter.error().message().c_str());
    return;
  }
  const bench::ScratchFolder scratch("vexmara-stages-bench");
  const fs::path& folder = scratch.path();
  const double interval = 1.0 / fps;
  const double cores = static_cast<double>(std::thread::hardware_concurrency());

  for (auto _ : state) {
    fs::remove_all(folder);
    Animator animator(display);
    std::this_thread::sleep_for(500ms);

    TimedGrabber grabber(makeX11ScreenGrabber(display));
    PSIMemoryPressure pressure;
    SerialQueue queue("com.vexmara.capture.samples");
    std::int64_t dropped = 0, declined = 0, repeated = 0, written = 0, rejected = 0;
    const double animatorBefore = animator.cpuSeconds();
    const double cpuBefore = processCPU();
    const auto wallBefore = std::chrono::steady_clock::now();
    {
      ScreenStream stream(queue, {.acceptsSamples = [] { return true; }, .onError = {}, .onLoss = {}},
                          {.grabber = &grabber, .clock = &hostClock(), .memoryPressure = &pressure});
      stream.reset(fps);
      auto writer = SegmentWriter::create(folder, UUID::random(), 1920, 1080, fps, false, 600);
      if (!writer) {
        state.SkipWithError(writer.error().message().c_str());
        return;
      }
      stream.setSegmentWriter(*writer);
      if (auto opened = stream.open({.captureSize = {1920, 1080}}, *filter); !opened) {
        state.SkipWithError(opened.error().message().c_str());
        return;
      }
      stream.startStillFrameTimer();
      std::this_thread::sleep_for(kRecording);
      stream.fillTail();
      stream.stopStillFrameTimer();
      stream.close();
      queue.sync([] {});
      (*writer)->finish();
      dropped = stream.droppedFrames();
      declined = stream.declinedFrames();
      repeated = stream.repeatedFrames();
      written = (*writer)->framesWritten();
      rejected = (*writer)->writerRejectedFrames();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = processCPU() - cpuBefore - (animator.cpuSeconds() - animatorBefore);

    // The grabs as the grabber saw them: each stands for the slot nearest to its start. Slots lost
    // before a grab go to the grab before it when it ran on until this one (reading and converting
    // took too long), else to the thread that woke late; the declined ones (the sample queue
    // full) never reach the grabber and are counted apart.
    const auto grabs = grabber.grabs();
    std::int64_t overran = 0, lateWake = 0;
    double grabSeconds = 0, longestGrab = 0;
    std::int64_t captured = 0;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
      const double duration = std::chrono::duration<double>(grabs[i].duration).count();
      grabSeconds += duration;
      longestGrab = std::max(longestGrab, duration);
      captured += grabs[i].changed;
      if (i == 0) continue;
      const double gap = std::chrono::duration<double>(grabs[i].start - grabs[i - 1].start).count();
      const auto lost = std::max<std::int64_t>(0, std::llround(gap / interval) - 1);
      const double previous = std::chrono::duration<double>(grabs[i - 1].duration).count();
      // An overrunning grab is followed at once by the next one; a thread that woke late after a
      // short grab leaves a pause between them.
      if (gap - previous < interval / 2)
        overran += lost;
      else
        lateWake += lost;
    }
    lateWake = std::max<std::int64_t>(0, lateWake - declined);

    // The movie's slots with no frame between its first and last.
    std::int64_t emptySlots = 0;
    const auto times = packetTimes(folder / "segment-000.mov");
    if (!times.empty()) {
      std::set<std::int64_t> slots;
      for (const double t : times) slots.insert(std::llround((t - times.front()) / interval));
      emptySlots = *slots.rbegin() + 1 - static_cast<std::int64_t>(slots.size());
    }

    const FFmpegGrab ffmpeg = grabWithFFmpeg(display, fps, kRecording, folder);
    if (!ffmpeg.ran) {
      state.SkipWithError("ffmpeg did not start");
      return;
    }
    const double asked = fps * static_cast<double>(kRecording.count());
    state.counters["slotsAsked"] = asked;
    state.counters["framesWritten"] = static_cast<double>(written);
    state.counters["capturedFrames"] = static_cast<double>(captured);
    state.counters["repeatedFrames"] = static_cast<double>(repeated);
    state.counters["droppedFrames"] = static_cast<double>(dropped);
    state.counters["lostGrabOverran"] = static_cast<double>(overran);
    state.counters["lostThreadLate"] = static_cast<double>(lateWake);
    state.counters["lostQueueFull"] = static_cast<double>(declined);
    state.counters["lostEncoderRefused"] = static_cast<double>(rejected);
    state.counters["movieEmptySlots"] = static_cast<double>(emptySlots);
    // The health's lost frames, which should be what the movie shows.
    state.counters["healthLost"] = static_cast<double>(dropped + rejected);
    state.counters["grabMeanMs"] = grabs.empty() ? 0 : 1000 * grabSeconds / static_cast<double>(grabs.size());
    state.counters["grabLongestMs"] = 1000 * longestGrab;
    state.counters["cores"] = cpu / wall;
    state.counters["cpuPerCore"] = cpu / wall / cores;
    state.counters["ffmpegFrames"] = ffmpeg.frames;
    state.counters["ffmpegKept"] = ffmpeg.frames / asked;
    state.counters["ffmpegCores"] = ffmpeg.wallSeconds > 0 ? ffmpeg.cpuSeconds / ffmpeg.wallSeconds : 0;
    state.counters["cpuRatioToFFmpeg"] = ffmpeg.cpuSeconds > 0 ? cpu / ffmpeg.cpuSeconds : 0;
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ScreenStreamStagesBesideFFmpeg)
    // Frames a second; whether this process's windows are left out (the composited grab).
    ->Args({60, 1})
    ->Args({30, 1})
    ->Args({60, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::ScreenStreamStagesBenches
