// The preview frame loader over a 1080p30 movie: the time from a request to its published frame
// for playback (the next frame each time), jumps (a new reader each time) and key-frame scrubbing;
// and how many requests a 60 Hz scrub leaves undecoded, since only the newest waiting one is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "bench/render/Source/SourceBenchMovie.h"
#include "render/Source/PreviewFrameLoader.h"
#include "render/Source/VideoFrameSource.h"

namespace vx::PreviewFrameLoaderBenches {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameStep = 1.0 / bench::kMovieFps;

// A loader over the benchmark movie whose publications can be waited for.
class Harness {
 public:
  Harness() {
    auto source = VideoFrameSource::open(bench::sourceBenchMovie());
    if (!source) std::abort();
    loader_ = std::make_unique<PreviewFrameLoader>(std::shared_ptr<VideoFrameSource>(std::move(*source)));
    loader_->setOnFrame([this] {
      std::lock_guard lock(mutex_);
      ++published_;
      changed_.notify_all();
    });
  }
  PreviewFrameLoader& loader() { return *loader_; }
  int published() {
    std::lock_guard lock(mutex_);
    return published_;
  }
  // Asks for one frame and returns the seconds until it was published.
  double timeRequest(double time, double sourceTime, bool exact) {
    const int before = published();
    const auto start = Clock::now();
    loader_->request(time, sourceTime, exact);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return published_ > before; });
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  void awaitPublished(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return published_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int published_ = 0;
  std::unique_ptr<PreviewFrameLoader> loader_;
};

void BM_LoaderSequentialLatency(benchmark::State& state) {
  Harness harness;
  const int frames = static_cast<int>(bench::kMovieSeconds * bench::kMovieFps);
  int n = 0;
  for (auto _ : state) {
    // Timeline times go on past a wrap to the start, so no request is taken for one already shown.
    state.SetIterationTime(harness.timeRequest(n * kFrameStep, (n % frames) * kFrameStep, true));
    ++n;
  }
}

// Each request at least a second away from the one before, so each starts a new reader.
void BM_LoaderJumpLatency(benchmark::State& state) {
  Harness harness;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(1.0, bench::kMovieSeconds - 1.2);
  double time = 0;
  int n = 0;
  for (auto _ : state) {
    time = std::fmod(time + step(random), bench::kMovieSeconds - 0.1);
    state.SetIterationTime(harness.timeRequest(++n, time, true));
  }
}

void BM_LoaderKeyFrameScrubLatency(benchmark::State& state) {
  Harness harness;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> anywhere(0, bench::kMovieSeconds - 0.1);
  int n = 0;
  for (auto _ : state) state.SetIterationTime(harness.timeRequest(++n, anywhere(random), false));
}

// Two seconds of scrubbing from one end of the movie to the other, one approximate request per
// 60 Hz display frame; then the last request is waited for.
void BM_LoaderScrubAt60Hz(benchmark::State& state) {
  constexpr int kRequests = 120;
  const auto tick = std::chrono::microseconds(16'667);
  double requests = 0, published = 0;
  for (auto _ : state) {
    Harness harness;
    auto next = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
      const double time = (bench::kMovieSeconds - 0.1) * i / (kRequests - 1);
      harness.loader().request(time, time, false);
      next += tick;
      std::this_thread::sleep_until(next);
    }
    // The newest request is always answered: wait for it to land.
    for (;;) {
      auto frame = harness.loader().latestFrame();
      if (frame && frame->time == (bench::kMovieSeconds - 0.1)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    requests += kRequests;
    published += harness.published();
  }
  state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
  state.counters["decoded"] = benchmark::Counter(published, benchmark::Counter::kAvgIterations);
  state.counters["dropped%"] = requests > 0 ? 100.0 * (requests - published) / requests : 0;
}

BENCHMARK(BM_LoaderSequentialLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK(BM_LoaderJumpLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LoaderKeyFrameScrubLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LoaderScrubAt60Hz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace vx::PreviewFrameLoaderBenches
