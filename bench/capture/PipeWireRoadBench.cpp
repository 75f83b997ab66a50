// CPU per 1080p frame at 60 frames a second on the Wayland road beside the X11 one, in one run:
// a PipeWire producer of our own (a stand-in for the desktop's portal) publishes changed 1920×1080
// BGRx pictures at 60 Hz, and our side receives each one (PipeWire's thread copies it out of the
// shared buffer) and grabs it as the screen stream would (a copy at the output size); beside it,
// `ffmpeg -f x11grab` grabs a 1920×1080 Xvfb at 60 Hz into the null muxer, grabbing only. Neither
// side counts its display server (the PipeWire daemon, Xvfb) nor the producer's drawing.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>

#include "bench/support/RecordingBesideFFmpeg.h"
#include "bench/support/ScratchFolder.h"
#include "platform/dispatch/Clock.h"
#include "platform/display/x11/FrameScaler.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "tests/support/PipeWireProducer.h"

namespace vx::PipeWireRoadBenches {
namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFPS = 60;
constexpr auto kLength = std::chrono::seconds(3);

struct RoadCost {
  double frames = 0;
  double cpuSeconds = 0;
};

// Our road: CPU of the process less what its main thread spent drawing the producer's pictures.
std::optional<RoadCost> pipeWireRoad(benchmark::State& state) {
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
  FrameScaler scaler(kWidth, kHeight);
  std::uint64_t seen = 0;
  double drawing = 0;
  RoadCost cost;
  const double cpuBefore = bench::processCPU();
  const auto start = std::chrono::steady_clock::now();
  const int frames = kFPS * static_cast<int>(kLength.count());
  for (int i = 0; i < frames; ++i) {
    std::this_thread::sleep_until(start + i * std::chrono::nanoseconds(1'000'000'000 / kFPS));
    const double before = bench::threadCPU();
    producer.publish({.colour = 0xff000000u | static_cast<std::uint32_t>(i * 0x010203),
                      .rect = testing::ProducedRect{i * 8 % kWidth, 0, 80, kHeight, 0xff2040e0}});
    drawing += bench::threadCPU() - before;
    // The grab stream's slot: the newest picture, copied at the output size.
    if (auto picture = (*stream)->latestPicture(); picture && picture->sequence != seen) {
      seen = picture->sequence;
      const PixelBuffer& image = *picture->image;
      if (scaler.frame(image.bytes, image.width, image.height, image.bytesPerRow)) ++cost.frames;
    }
  }
  cost.cpuSeconds = bench::processCPU() - cpuBefore - drawing;
  return cost;
}

void BM_PipeWireRoadBesideX11Grab(benchmark::State& state) {
  if (!testing::testPipeWireRemote() || !std::getenv("VEXMARA_TEST_DISPLAY")) {
    state.SkipWithError("VEXMARA_TEST_PIPEWIRE_REMOTE or VEXMARA_TEST_DISPLAY is not set (scripts/with-services)");
    return;
  }
  std::optional<RoadCost> road;
  double ffmpegCPU = 0, ffmpegFrames = 0;
  for (auto _ : state) {
    road = pipeWireRoad(state);
    if (!road) return;
    const std::string seconds = std::to_string(kLength.count());
    const auto& folder = bench::runFolder();
    const auto pid = bench::spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab", "-framerate",
                                   std::to_string(kFPS), "-video_size", "1920x1080", "-i",
                                   std::getenv("VEXMARA_TEST_DISPLAY"), "-t", seconds, "-f", "null", "-"},
                                  -1, (folder / "vexmara-x11grab-bench.log").c_str());
    if (!pid) {
      state.SkipWithError("ffmpeg could not be started");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(*pid, &status, 0, &usage);
    ffmpegCPU = bench::seconds(usage.ru_utime) + bench::seconds(usage.ru_stime);
    ffmpegFrames = kFPS * static_cast<double>(kLength.count());
  }
  state.counters["pipewire_frames"] = road->frames;
  state.counters["pipewire_cpu_ms_per_frame"] = road->frames > 0 ? 1000 * road->cpuSeconds / road->frames : 0;
  state.counters["x11grab_cpu_ms_per_frame"] = 1000 * ffmpegCPU / ffmpegFrames;
}
BENCHMARK(BM_PipeWireRoadBesideX11Grab)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx::PipeWireRoadBenches
