// The preview frame loader over a 1080p30 movie: the time from a request to its published frame
// for playback (the next frame each time), jumps (a new reader each time) and key-frame scrubbing;
// how many requests a 60 Hz scrub leaves undecoded, since only the newest waiting one is; and a
// 1080p60 recording played at its own pace (one exact request a display refresh), frames published
// a second and requests dropped, beside its floor in the same run: the ffmpeg tool decoding the same
// recording as fast as it can.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/render/Source/SourceBenchMovie.h"
#include "bench/support/FloorTable.h"
#include "render/Source/PreviewFrameLoader.h"
#include "render/Source/VideoFrameSource.h"

namespace vx::PreviewFrameLoaderBenches {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameStep = 1.0 / bench::kMovieFps;

// A loader over the benchmark movie whose publications can be waited for.
class Harness {
 public:
  explicit Harness(const std::filesystem::path& movie = bench::sourceBenchMovie()) {
    auto source = VideoFrameSource::open(movie);
    if (!source) std::abort();
    loader_ = std::make_unique<PreviewFrameLoader>(std::shared_ptr<VideoFrameSource>(std::move(*source)));
    loader_->setOnFrame([this] {
      const auto now = Clock::now();
      const auto frame = loader_->latestFrame();
      std::lock_guard lock(mutex_);
      ++published_;
      if (frame) publications_.emplace_back(frame->time, now);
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
  // The timeline time of each frame published, and when.
  std::vector<std::pair<double, Clock::time_point>> publications() {
    std::lock_guard lock(mutex_);
    return publications_;
  }
  void awaitPublished(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return published_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int published_ = 0;
  std::vector<std::pair<double, Clock::time_point>> publications_;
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

bench::FloorTable::Row& playbackRow() {
  return bench::floorTable().row("loader-1080p60", "preview loader playing a 1080p60 recording at its pace",
                                 "ms from request to frame", "ffmpeg decoding it, ms per frame");
}

// Every 1/60 s an exact request for the next frame, as playback asks; then the last one is waited
// for. Published and dropped count the requests of the run; the time from each request to its
// frame is the loader's cost of a frame (decoding and the conversion to BGRA).
void BM_LoaderPlaying1080p60(benchmark::State& state) {
  const int requests = static_cast<int>(bench::kPlaybackSeconds * bench::kPlaybackFps) - 1;
  const auto tick = std::chrono::nanoseconds(1'000'000'000 / bench::kPlaybackFps);
  double published = 0, asked = 0, wall = 0, latency = 0;
  int latencies = 0;
  for (auto _ : state) {
    Harness harness(bench::playbackBenchMovie());
    // The reader opens before the clock starts, as it does when the editor opens the project.
    (void)harness.timeRequest(0, 0, true);
    const int before = harness.published();
    const std::size_t earlier = harness.publications().size();
    const auto start = Clock::now();
    auto next = start;
    std::vector<Clock::time_point> askedAt(static_cast<std::size_t>(requests) + 1);
    for (int i = 1; i <= requests; ++i) {
      const double time = static_cast<double>(i) / bench::kPlaybackFps;
      askedAt[static_cast<std::size_t>(i)] = Clock::now();
      harness.loader().request(time, time, true);
      next += tick;
      std::this_thread::sleep_until(next);
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    const double last = static_cast<double>(requests) / bench::kPlaybackFps;
    for (;;) {
      auto frame = harness.loader().latestFrame();
      if (frame && frame->time == last) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    published += harness.published() - before;
    asked += requests;
    const auto all = harness.publications();
    for (std::size_t k = earlier; k < all.size(); ++k) {
      const auto i = static_cast<std::size_t>(std::lround(all[k].first * bench::kPlaybackFps));
      if (i == 0 || i >= askedAt.size()) continue;
      latency += std::chrono::duration<double, std::milli>(all[k].second - askedAt[i]).count();
      ++latencies;
    }
  }
  const double fps = wall > 0 ? published / wall : 0;
  const double dropped = asked - published;
  state.counters["published_fps"] = fps;
  state.counters["dropped"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
  auto& row = playbackRow();
  row.ours = latencies > 0 ? latency / latencies : 0;
  state.counters["request_to_frame_ms"] = *row.ours;
  row.extra = fmt::format("60 fps and 0 dropped ({:.1f} fps, {:g} dropped)", fps, dropped);
  row.extraHolds = fps >= bench::kPlaybackFps - 1 && dropped == 0;
  bench::FloorTable::count(state, row);
}

void BM_FFmpegDecode1080p60(benchmark::State& state) {
  const std::string command =
      fmt::format("ffmpeg -nostdin -v error -i '{}' -f null -", bench::playbackBenchMovie().string());
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double frames =
      bench::kPlaybackSeconds * bench::kPlaybackFps * static_cast<double>(state.iterations());
  state.counters["fps"] = frames / wall;
  playbackRow().floor = wall * 1e3 / frames;
}

BENCHMARK(BM_FFmpegDecode1080p60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LoaderPlaying1080p60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LoaderSequentialLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK(BM_LoaderJumpLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LoaderKeyFrameScrubLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LoaderScrubAt60Hz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace vx::PreviewFrameLoaderBenches
