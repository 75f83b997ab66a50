// The event recorder's 60 Hz pointer sampling over 10 s of real time: the mean and 99th-percentile
// interval between samples (ideal 16.667 ms), against the fake desktop and, when a test X server is
// named in VEXMARA_TEST_DISPLAY, against real pointer queries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "capture/EventRecorder.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/x11/X11Desktop.h"
#include "tests/support/FakeDesktop.h"

namespace vx::PointerSamplingBenches {
namespace {

constexpr auto kRecording = std::chrono::seconds(10);

void recordAndReport(benchmark::State& state, Desktop& desktop) {
  for (auto _ : state) {
    ManualMainQueue main;
    EventRecorder recorder(CaptureFrame{{0, 0, 1920, 1080}}, desktop, main);
    recorder.start();
    std::this_thread::sleep_for(kRecording);
    recorder.stop();
    main.runPending();
    const RecordingMetadata events = recorder.metadata(1e9, {1920, 1080}, 1, 0);

    std::vector<double> intervals;
    for (std::size_t i = 1; i < events.cursorSamples.size(); ++i) {
      intervals.push_back((events.cursorSamples[i].t - events.cursorSamples[i - 1].t) * 1000);
    }
    if (intervals.empty()) {
      state.SkipWithError("no pointer samples were taken");
      return;
    }
    std::sort(intervals.begin(), intervals.end());
    const auto p99 = static_cast<std::size_t>(0.99 * static_cast<double>(intervals.size() - 1));
    state.counters["samples"] = static_cast<double>(events.cursorSamples.size());
    state.counters["meanIntervalMs"] =
        std::accumulate(intervals.begin(), intervals.end(), 0.0) / static_cast<double>(intervals.size());
    state.counters["p99IntervalMs"] = intervals[p99];
    state.counters["maxIntervalMs"] = intervals.back();
  }
}

void BM_PointerSamplingFakeDesktop(benchmark::State& state) {
  FakeDesktop desktop;
  desktop.setPointer(PointF{960, 540});
  recordAndReport(state, desktop);
}
BENCHMARK(BM_PointerSamplingFakeDesktop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointerSamplingX11(benchmark::State& state) {
  const char* display = std::getenv("VEXMARA_TEST_DISPLAY");
  if (!display) {
    state.SkipWithError("VEXMARA_TEST_DISPLAY is not set: no test X server");
    return;
  }
  auto desktop = openX11Desktop(display);
  if (!desktop) {
    state.SkipWithError(desktop.error().message().c_str());
    return;
  }
  recordAndReport(state, **desktop);
}
BENCHMARK(BM_PointerSamplingX11)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx::PointerSamplingBenches
