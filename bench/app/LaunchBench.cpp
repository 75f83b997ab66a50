// The launch as a person waits for it: from starting `vexmara` until the recorder bar is mapped and
// drawn, beside a minimal Qt Widgets program started the same way, launch for launch (the floor);
// and a second launch, from its start until the first Vexmara has its request.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/support/FloorTable.h"
#include "bench/support/LaunchWatch.h"

namespace vx::LaunchBenches {
namespace {

using Clock = std::chrono::steady_clock;

using bench::median;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts `program` and waits until its window `title` is mapped and drawn: the milliseconds it
// took and the main thread's processor time by then, or nothing when it never came.
struct Shown {
  pid_t pid = 0;
  double milliseconds = 0;
  std::optional<bench::LaunchWatch::ThreadTime> mainThread;
};
std::optional<Shown> startUntilShown(bench::LaunchWatch& watch, const std::string& program, const std::string& title) {
  const auto start = Clock::now();
  Shown shown;
  shown.pid = watch.start(program);
  if (shown.pid == 0) return std::nullopt;
  const bool drawn = bench::LaunchWatch::waitUntil([&] {
    const xcb_window_t window = watch.findWindow(shown.pid, title);
    return window != 0 && watch.isPainted(window);
  });
  shown.milliseconds = millisecondsSince(start);
  shown.mainThread = bench::LaunchWatch::mainThreadTime(shown.pid);
  if (!drawn) {
    bench::LaunchWatch::stop(shown.pid);
    return std::nullopt;
  }
  return shown;
}

void BM_LaunchToRecorderBarMapped(benchmark::State& state) {
  if (!bench::launchDisplay()) return state.SkipWithError("no X display (VEXMARA_TEST_DISPLAY or DISPLAY)");
  bench::LaunchWatch watch;
  std::vector<double> ours, floor, mainThread, floorMainThread;
  for (auto _ : state) {
    // The floor first, then ours, each launch alone on the server: what the machine's load does
    // at that moment falls on both.
    const auto minimal = startUntilShown(watch, VEXMARA_FLOOR_WINDOW_PATH, "Floor Window");
    if (!minimal) return state.SkipWithError("the minimal Qt program drew no window");
    bench::LaunchWatch::stop(minimal->pid);
    const auto app = startUntilShown(watch, VEXMARA_APP_PATH, "Vexmara Recorder");
    if (!app) return state.SkipWithError("no drawn recorder bar");
    bench::LaunchWatch::stop(app->pid);
    state.SetIterationTime(app->milliseconds / 1000);
    ours.push_back(app->milliseconds);
    floor.push_back(minimal->milliseconds);
    if (app->mainThread) mainThread.push_back(app->mainThread->onCPUms);
    if (minimal->mainThread) floorMainThread.push_back(minimal->mainThread->onCPUms);
  }
  // Repeated (--benchmark_repetitions), the table gives the medians of the runs' medians and each
  // run's ratio; the counters stay this run's own.
  auto& row = bench::floorTable().row("launch", "launch → recorder bar mapped and painted (median)", "ms",
                                      "a minimal Qt Widgets window, mapped and painted, started the same way", 1.5);
  row.addOurs(median(ours));
  row.addFloor(median(floor));
  state.counters["over_floor"] = median(floor) > 0 ? median(ours) / median(floor) : 0;
  state.counters["target_ratio"] = *row.targetRatio;
  state.counters["floor_ms"] = median(floor);
  state.counters["main_thread_cpu_ms"] = median(mainThread);
  state.counters["floor_main_thread_cpu_ms"] = median(floorMainThread);
  auto& cpu = bench::floorTable().row("launch-cpu", "launch: the main thread's processor time until painted (median)",
                                      "ms", "the minimal Qt program's main thread");
  cpu.addOurs(median(mainThread));
  cpu.addFloor(median(floorMainThread));
}
BENCHMARK(BM_LaunchToRecorderBarMapped)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The second launch ends once the first has acknowledged its arguments, which the first does as it
// reads them: its wall time is the time until the first received the request.
void BM_SecondLaunchHandsOver(benchmark::State& state) {
  if (!bench::launchDisplay()) return state.SkipWithError("no X display (VEXMARA_TEST_DISPLAY or DISPLAY)");
  constexpr double kTargetMilliseconds = 100;
  bench::LaunchWatch watch;
  const auto first = startUntilShown(watch, VEXMARA_APP_PATH, "Vexmara Recorder");
  if (!first) return state.SkipWithError("the first Vexmara drew no recorder bar");
  std::vector<double> handOvers, processStarts;
  for (auto _ : state) {
    // The floor: a process that does nothing, started the same way.
    auto start = Clock::now();
    const pid_t nothing = watch.start("/bin/true");
    while (!bench::LaunchWatch::ended(nothing)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    processStarts.push_back(millisecondsSince(start));

    start = Clock::now();
    const pid_t second = watch.start(VEXMARA_APP_PATH);
    if (second == 0) return state.SkipWithError("the second launch did not start");
    while (!bench::LaunchWatch::ended(second)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double took = millisecondsSince(start);
    state.SetIterationTime(took / 1000);
    handOvers.push_back(took);
  }
  bench::LaunchWatch::stop(first->pid);
  auto& row = bench::floorTable().row("hand-over", "a second launch handing over to the first (median)", "ms",
                                      "/bin/true started the same way");
  row.ours = median(handOvers);
  row.floor = median(processStarts);
  row.extra = "≤ 100 ms";
  row.extraHolds = *row.ours <= kTargetMilliseconds;
  state.counters["floor_ms"] = median(processStarts);
}
BENCHMARK(BM_SecondLaunchHandsOver)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

}  // namespace
}  // namespace vx::LaunchBenches
