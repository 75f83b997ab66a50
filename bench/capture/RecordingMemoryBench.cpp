// Resident memory while recording 1080p30 for a long time: screen frames through the sample path
// into the segment writer and the real movie files, on a manual clock so that an hour of recording
// runs as fast as the encoder goes. Memory must stay flat: the counters give the largest resident
// size of the first minute (every part has run by then, segment changes included), the largest
// afterwards, and the growth between them, which must stay within kGrowthBoundMB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/support/ScratchFolder.h"
#include "capture/ScreenStream.h"
#include "capture/SegmentWriter.h"
#include "platform/dispatch/LargeAllocations.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::RecordingMemoryBenches {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Resident megabytes of this process now.
double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bound the recording's memory keeps, whatever its length: megabytes above the most it used in
// its first minute. A segment change holds the closing segment's encoder beside the next one's for a
// moment, about 60 MB at 1080p; before large buffers were mapped on their own, an hour grew by
// gigabytes.
constexpr double kGrowthBoundMB = 96;

void BM_RecordingMemoryStaysFlat(benchmark::State& state) {
  // As the application does at its start.
  LargeAllocations::mapEachLargeBuffer();
  const double minutes = static_cast<double>(state.range(0));
  const double segmentSeconds = static_cast<double>(state.range(1));
  constexpr int kFps = 30;
  const bench::ScratchFolder scratch("vexmara-memory-bench");
  const fs::path& folder = scratch.path();
  ManualClock clock;
  // Two pictures of a busy screen, alternating, so that every frame has something to encode.
  std::vector<std::shared_ptr<const PixelBuffer>> pictures;
  for (int i = 0; i < 2; ++i) {
    auto picture = std::make_shared<PixelBuffer>(PixelBuffer::make(1920, 1080));
    for (std::size_t b = 0; b < picture->bytes.size(); ++b)
      picture->bytes[b] = static_cast<std::uint8_t>((b * 7 + b / 7680 * 13 + i * 91) & 0xff);
    pictures.push_back(std::move(picture));
  }
  for (auto _ : state) {
    fs::remove_all(folder);
    SerialQueue samples("com.vexmara.capture.samples", QueuePriority::userInitiated);
    ScreenStream stream(samples, {.acceptsSamples = [] { return true; }, .onError = {}, .onLoss = {}},
                        {.clock = &clock});
    stream.reset(kFps);
    auto writer = SegmentWriter::create(folder, UUID::random(), 1920, 1080, kFps, false, segmentSeconds,
                                        {makeMovieWriter, &clock, false});
    if (!writer) {
      state.SkipWithError(writer.error().message().c_str());
      return;
    }
    stream.setSegmentWriter(*writer);
    const auto frames = static_cast<std::int64_t>(minutes * 60 * kFps);
    double early = 0, half = 0, largest = 0;
    for (std::int64_t f = 0; f < frames; ++f) {
      // Encoding-bound: the next frame waits for the encoder rather than being dropped.
      while (!(*writer)->isReadyForVideo()) std::this_thread::sleep_for(1ms);
      clock.advanceSeconds(1.0 / kFps);
      ScreenFrame frame;
      frame.status = FrameStatus::complete;
      frame.image = pictures[static_cast<std::size_t>(f % 2)];
      frame.hostTime = clock.now();
      samples.sync([&stream, &frame] { stream.handle(frame); });
      if (f % (kFps * 15) == 0) {
        samples.sync([] {});
        const double rss = residentMB();
        if (f <= kFps * 60) early = std::max(early, rss);
        if (f == frames / 2 / (kFps * 15) * (kFps * 15)) half = rss;
        if (f > kFps * 60) largest = std::max(largest, rss);
      }
    }
    samples.sync([] {});
    (void)(*writer)->finish();
    state.counters["recordedMinutes"] = minutes;
    state.counters["residentFirstMinuteMB"] = early;
    state.counters["residentLargestMB"] = largest;
    state.counters["residentHalfWayMB"] = half;
    state.counters["growthMB"] = largest - early;
    state.counters["growthBoundMB"] = kGrowthBoundMB;
    state.counters["withinBound"] = largest - early <= kGrowthBoundMB ? 1 : 0;
    state.counters["framesWritten"] = static_cast<double>((*writer)->framesWritten());
    state.counters["framesRefused"] = static_cast<double>((*writer)->writerRejectedFrames());
  }
  fs::remove_all(folder);
}
// An hour in 30-second segments, as recordings are written; and three minutes in 2-second segments,
// which turns the segments over as often as an hour does.
BENCHMARK(BM_RecordingMemoryStaysFlat)
    ->Args({60, 30})
    ->Args({3, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::RecordingMemoryBenches
