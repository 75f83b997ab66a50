// The video frame source reading a 1080p30 movie from start to end, as an export does: decoded
// and converted to BGRA, decoded only, and ffmpeg's own decoding of the same file in the same run
// (to the null muxer, without and with the conversion to BGRA).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/render/Source/SourceBenchMovie.h"
#include "render/Source/VideoFrameSource.h"

namespace vx::VideoFrameSourceBenches {
namespace {

constexpr int kFrames = static_cast<int>(bench::kMovieSeconds * bench::kMovieFps);

void BM_VideoFrameSourceSequential(benchmark::State& state) {
  const auto& movie = bench::sourceBenchMovie();
  for (auto _ : state) {
    auto source = VideoFrameSource::open(movie);
    if (!source) {
      state.SkipWithError(source.error().message().c_str());
      return;
    }
    for (int n = 0; n < kFrames; ++n) {
      auto picture = (*source)->frame(n * (1.0 / bench::kMovieFps));
      if (!picture || !*picture) {
        state.SkipWithError("a frame did not come");
        return;
      }
      benchmark::DoNotOptimize((*picture)->bytes.data());
    }
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoFrameSourceSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The reader alone, without the conversion: the part ffmpeg's null output also does.
void BM_VideoTrackReaderDecodeOnly(benchmark::State& state) {
  const auto& movie = bench::sourceBenchMovie();
  for (auto _ : state) {
    auto reader = VideoTrackReader::open(movie);
    if (!reader || !(*reader)->start(0)) {
      state.SkipWithError("the movie did not open");
      return;
    }
    int frames = 0;
    while (auto frame = (*reader)->next()) ++frames;
    if (frames != kFrames) state.SkipWithError("frames are missing");
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoTrackReaderDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void runFFmpeg(benchmark::State& state, const char* output) {
  const auto& movie = bench::sourceBenchMovie();
  const std::string command =
      "ffmpeg -nostdin -v error -i " + testing::quoted(movie) + " " + output + " -f null -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FFmpegDecodeOnly(benchmark::State& state) { runFFmpeg(state, ""); }
BENCHMARK(BM_FFmpegDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_FFmpegDecodeToBGRA(benchmark::State& state) { runFFmpeg(state, "-pix_fmt bgra"); }
BENCHMARK(BM_FFmpegDecodeToBGRA)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace vx::VideoFrameSourceBenches
