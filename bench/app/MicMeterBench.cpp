// The recorder bar's microphone meter on the host clock: the processor time it costs over a minute
// of metering the sound server's microphone (readings, steps and the meter's painting), and the
// delay from a step in the channels' level to the published value.

#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "app/Recorder/MicChannelSource.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/MicMeter.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx::MicMeterBenches {

using Steady = std::chrono::steady_clock;

QApplication& meterApplication() {
  static int argc = 1;
  static char name[] = "MicMeterBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Readings the benchmark sets, as a microphone's channels would report them.
class SteppedSource final : public MicChannelSource {
 public:
  bool start(const std::optional<std::string>&) override { return true; }
  void stop() override {}
  std::vector<double> averagePowers() const override {
    std::lock_guard lock(mutex_);
    return powers_;
  }
  void set(std::vector<double> powers) {
    std::lock_guard lock(mutex_);
    powers_ = std::move(powers);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<double> powers_{-120, -120};
};

// A minute of metering the default microphone of the sound server, the meter repainted at each
// change; the counter is the share of one core it took.
void BM_MeterProcessorTimeOverAMinute(benchmark::State& state) {
  meterApplication();
  ManualMainQueue main;
  const char* seconds = std::getenv("VEXMARA_BENCH_METER_SECONDS");
  const double span = seconds ? std::max(1.0, std::atof(seconds)) : 60.0;
  for (auto _ : state) {
    MicLevelMonitor monitor(main);
    MicMeter meter;
    QImage canvas(static_cast<int>(MicMeter::kSlotWidth) * 2, static_cast<int>(MicMeter::kHeight) * 2,
                  QImage::Format_ARGB32_Premultiplied);
    int changes = 0;
    monitor.setOnLevelChanged([&](double level) {
      meter.setLevel(level);
      QPainter painter(&canvas);
      meter.render(&painter);
      ++changes;
    });
    const double cpuStart = processSeconds();
    const auto until = Steady::now() + std::chrono::duration<double>(span);
    monitor.start(std::nullopt);
    main.runUntil([&] { return Steady::now() >= until; }, std::chrono::milliseconds(static_cast<int>(span * 1000) + 1000));
    monitor.stop();
    const double cpu = processSeconds() - cpuStart;
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / span;
    state.counters["published_changes"] = changes;
  }
}
BENCHMARK(BM_MeterProcessorTimeOverAMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// From the moment the channels' level steps up to the moment the meter publishes it: the timer's
// period bounds it (50 ms), plus the main queue's turn.
void BM_DelayFromALevelStepToThePublishedValue(benchmark::State& state) {
  ManualMainQueue main;
  auto owned = std::make_unique<SteppedSource>();
  SteppedSource* source = owned.get();
  MicLevelMonitor monitor(hostClock(), main, std::move(owned));
  std::atomic<bool> published = false;
  monitor.setOnLevelChanged([&](double level) {
    if (level > 0) published = true;
  });
  monitor.start(std::nullopt);
  std::vector<double> delays;
  for (auto _ : state) {
    source->set({-120, -120});
    monitor.stop();
    monitor.start(std::string("bench"));
    published = false;
    const auto stepped = Steady::now();
    source->set({-10, -16});
    main.runUntil([&] { return published.load(); }, std::chrono::seconds(5));
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - stepped).count();
    delays.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  monitor.stop();
  double worst = 0, sum = 0;
  for (double d : delays) {
    worst = std::max(worst, d);
    sum += d;
  }
  state.counters["mean_ms"] = delays.empty() ? 0 : sum / static_cast<double>(delays.size());
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_DelayFromALevelStepToThePublishedValue)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace vx::MicMeterBenches
