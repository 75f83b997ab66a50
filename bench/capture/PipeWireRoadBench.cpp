// Processor per recorded 1080p60 second on the Wayland road and the X11 road beside
// `ffmpeg -f x11grab` + libx264 at the engine's preset, in one run.
//
// The Wayland road: a PipeWire producer of our own (a stand-in for the desktop's portal) publishes
// 1920×1080 BGRx pictures at 60 Hz, and our side takes them as a portal recording does: PipeWire's
// thread reads each one (its damage only, where it sends damage), each 60 Hz slot hands the newest
// picture on (the stream's own buffer when it is at the output size; the same picture again when
// nothing changed) and the movie writer converts and encodes it at the recording's settings. The
// X11 road is the capture engine recording an Xvfb of its own; ffmpeg records the same Xvfb. Three
// scenes: the whole screen changing every frame, a screen where only a 9×9 spot repaints (a pulsing
// dot), and a still screen. Nobody's display server (the PipeWire daemon, Xvfb) counts, nor the
// drawing of the scenes.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "bench/support/RecordingBesideFFmpeg.h"
#include "bench/support/ScratchFolder.h"
#include "capture/CaptureEngine.h"
#include "capture/SegmentWriter.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "tests/support/PipeWireProducer.h"

namespace vx::PipeWireRoadBenches {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vx::bench;

constexpr int kWidth = 1920, kHeight = 1080, kFPS = 60;
constexpr auto kLength = 6s;

using Scene = AnimatedScene;

struct RoadCost {
  double framesWritten = 0;
  double newPictures = 0;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  double coresPerRecordedSecond() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0; }
};

MediaTime at(double seconds) { return MediaTime::fromSeconds(seconds, 1'000'000'000); }

// Our Wayland road: CPU of the process less what this thread spent drawing the producer's pictures.
std::optional<RoadCost> pipeWireRoad(benchmark::State& state, Scene scene, const fs::path& folder) {
  testing::PipeWireProducer producer(kWidth, kHeight);
  const std::uint32_t node = producer.nodeID();
  if (node == 0) {
    state.SkipWithError("the producer got no node");
    return std::nullopt;
  }
  auto stream = PipeWireStream::open({.remote = testing::testPipeWireRemote(), .nodeId = node}, hostClock());
  if (!stream || !producer.waitStreaming()) {
    state.SkipWithError("the stream did not link to the producer");
    return std::nullopt;
  }
  auto writer = makeMovieWriter(folder / "pipewire.mp4");
  if (!writer || !(*writer)->addVideoInput(SegmentWriter::videoSettings({kWidth, kHeight}, kFPS, false)) ||
      !(*writer)->startWriting()) {
    state.SkipWithError("the movie writer did not start");
    return std::nullopt;
  }
  (*writer)->startSession(at(0));
  // The first picture, whole, before the measurement.
  producer.publish({.colour = 0xff202020u});
  (*stream)->waitForPicture(5s);

  std::uint64_t seen = 0;
  std::shared_ptr<const PixelBuffer> last;
  double drawing = 0;
  RoadCost cost;
  const double cpuBefore = processCPU();
  const auto start = std::chrono::steady_clock::now();
  const int frames = kFPS * static_cast<int>(kLength.count());
  for (int i = 0; i < frames; ++i) {
    std::this_thread::sleep_until(start + i * std::chrono::nanoseconds(1'000'000'000 / kFPS));
    const double before = threadCPU();
    if (scene == Scene::whole) {
      producer.publish({.colour = 0xff000000u | static_cast<std::uint32_t>(i * 0x010203),
                        .rect = testing::ProducedRect{i * 8 % kWidth, 0, 80, kHeight, 0xff2040e0}});
    } else if (scene == Scene::spot) {
      const testing::ProducedRect spot{Animator::spot.x, Animator::spot.y, Animator::spotSide,
                                       Animator::spotSide, 0xff000000u | static_cast<std::uint32_t>(i * 9)};
      producer.publish({.colour = 0xff202020u, .rect = spot, .damage = {spot}});
    }
    drawing += threadCPU() - before;
    // The grab stream's slot: the newest picture, or the last one again.
    if (auto picture = (*stream)->latestPicture(); picture && picture->sequence != seen) {
      seen = picture->sequence;
      last = picture->image;
      ++cost.newPictures;
    }
    if (last && (*writer)->isReadyForVideo() &&
        (*writer)->appendVideo({last, at(static_cast<double>(i) / kFPS), at(1.0 / kFPS)}))
      ++cost.framesWritten;
  }
  std::promise<MovieWriter::Status> done;
  (*writer)->finishWriting(at(static_cast<double>(frames) / kFPS),
                           [&](MovieWriter::Status s) { done.set_value(s); });
  done.get_future().wait();
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.cpuSeconds = processCPU() - cpuBefore - drawing;
  return cost;
}

// The X11 road: the capture engine recording the display of `desktop`, less the painter's time.
std::optional<RoadCost> x11Road(benchmark::State& state, const OwnDesktop& opened, const fs::path& folder,
                                const Animator& painter) {
  auto grabber = makeX11ScreenGrabber(opened.display);
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  CaptureEngine engine(folder,
                       systemCaptureEnvironment(*opened.desktop, mainQueue, *grabber, memoryPressure));
  CaptureConfiguration c;
  c.target = CaptureTarget::display(opened.main.id);
  c.fps = kFPS;
  c.maxDimension = kWidth;
  const double painterBefore = painter.cpuSeconds();
  const double cpuBefore = processCPU();
  const auto wallBefore = std::chrono::steady_clock::now();
  if (auto started = engine.start(c); !started) {
    state.SkipWithError(started.error().message().c_str());
    return std::nullopt;
  }
  std::this_thread::sleep_for(kLength);
  auto result = engine.stop();
  RoadCost cost;
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  cost.cpuSeconds = processCPU() - cpuBefore - (painter.cpuSeconds() - painterBefore);
  if (!result) {
    state.SkipWithError(result.error().message().c_str());
    return std::nullopt;
  }
  cost.framesWritten = static_cast<double>(result->metadata.health.framesWritten);
  cost.newPictures = cost.framesWritten - static_cast<double>(result->metadata.health.repeatedFrames);
  return cost;
}

void BM_RoadsBesideFFmpeg(benchmark::State& state) {
  const auto scene = static_cast<Scene>(state.range(0));
  if (!testing::testPipeWireRemote()) {
    state.SkipWithError("VEXMARA_TEST_PIPEWIRE_REMOTE is not set (scripts/with-services)");
    return;
  }
  OwnXServer server;
  auto opened = openOwnDesktop(state, server);
  if (!opened) return;
  const bench::ScratchFolder scratch("vexmara-roads-bench");
  const fs::path& folder = scratch.path();
  fs::create_directories(folder);
  for (auto _ : state) {
    const auto pipeWire = pipeWireRoad(state, scene, folder);
    if (!pipeWire) return;
    std::optional<RoadCost> x11;
    FFmpegGrab ffmpeg;
    fs::create_directories(folder / "engine");
    {
      const Animator animator(opened->display, scene);
      std::this_thread::sleep_for(500ms);
      x11 = x11Road(state, *opened, folder / "engine", animator);
      ffmpeg = grabWithFFmpeg(opened->display, kFPS, kLength, folder);
    }
    if (!x11) return;
    if (!ffmpeg.ran) {
      state.SkipWithError("ffmpeg did not start");
      return;
    }
    const double ffmpegCores = ffmpeg.cpuSeconds / std::max(ffmpeg.wallSeconds, 1e-9);
    state.counters["pipewireCoresPerSecond"] = pipeWire->coresPerRecordedSecond();
    state.counters["pipewireFramesWritten"] = pipeWire->framesWritten;
    state.counters["pipewireNewPictures"] = pipeWire->newPictures;
    state.counters["x11CoresPerSecond"] = x11->coresPerRecordedSecond();
    state.counters["x11FramesWritten"] = x11->framesWritten;
    state.counters["x11NewPictures"] = x11->newPictures;
    state.counters["ffmpegCoresPerSecond"] = ffmpegCores;
    state.counters["ffmpegFrames"] = ffmpeg.frames;
    state.counters["pipewireToFFmpeg"] =
        ffmpegCores > 0 ? pipeWire->coresPerRecordedSecond() / ffmpegCores : 0;
    state.counters["x11ToFFmpeg"] = ffmpegCores > 0 ? x11->coresPerRecordedSecond() / ffmpegCores : 0;
  }
}
BENCHMARK(BM_RoadsBesideFFmpeg)
    ->ArgName("scene")
    ->Arg(static_cast<int>(Scene::whole))
    ->Arg(static_cast<int>(Scene::spot))
    ->Arg(static_cast<int>(Scene::still))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::PipeWireRoadBenches
