// The moments of work of a minute of 1080p60 screen recording whose desktop kept the clicks back,
// beside the ffmpeg tool decoding the same movie once (the least a reading of every frame costs).
// The demonstration rests twelve times at a place that then changes and twelve times where
// nothing does, gliding half a second between rests: the pointer rests nearly all the time, so
// nearly every frame is read.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "render/Analysis/WorkMomentAnalyzer.h"
#include "tests/support/MovieProbe.h"

namespace vx {
namespace WorkMomentBenches {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 12;
constexpr double kRound = 5;  // seconds: glide, rest at a place, glide, rest in the middle
const UnitPoint2 kPlaces[] = {{0.25, 0.28}, {0.75, 0.28}, {0.75, 0.72}, {0.25, 0.72}};
const UnitPoint2 kMiddle{0.5, 0.5};

// Light grey; in round k a box appears at its place 1.2 s in, as a button pressed there.
const fs::path& demoMovie() {
  static const fs::path movie = [] {
    const fs::path path = bench::runFolder() / "work.mov";
    std::string boxes;
    for (int k = 0; k < kRounds; ++k) {
      const UnitPoint2 p = kPlaces[k % 4];
      boxes += fmt::format("{}drawbox=x={}:y={}:w=120:h=60:color=0x2050a0:t=fill:enable='between(t,{},{})'",
                           boxes.empty() ? "" : ",", static_cast<int>(p.x * 1920) - 60,
                           static_cast<int>(p.y * 1080) - 30, k * kRound + 1.2, (k + 1) * kRound);
    }
    // As the recorder writes: libx264 for real time, a key frame every second.
    testing::runCommand(fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0xd8d8d8:size=1920x1080:rate=60 -t {} -vf \"{}\" "
        "-c:v libx264 -preset veryfast -tune zerolatency -g 60 -pix_fmt yuv420p {} 2>&1",
        kRounds * kRound, boxes, testing::quoted(path)));
    return path;
  }();
  return movie;
}

// Sixty pointer samples a second: each round glides to its place, rests, glides to the middle, rests.
RecordingMetadata demoMetadata() {
  RecordingMetadata metadata(kRounds * kRound, Size2{1920, 1080});
  std::vector<CursorSample> samples;
  UnitPoint2 from = kMiddle;
  for (int k = 0; k < kRounds; ++k) {
    const UnitPoint2 place = kPlaces[k % 4];
    for (int i = 0; i < static_cast<int>(kRound * 60); ++i) {
      const double s = i / 60.0;
      const UnitPoint2 at = s < 0.5   ? UnitPoint2::lerp(from, place, s / 0.5)
                            : s < 2.5 ? place
                            : s < 3.0 ? UnitPoint2::lerp(place, kMiddle, (s - 2.5) / 0.5)
                                      : kMiddle;
      samples.push_back({k * kRound + s, at});
    }
    from = kMiddle;
  }
  metadata.cursorSamples = std::move(samples);
  metadata.health.keyboardCaptured = false;
  return metadata;
}

void BM_WorkMomentsOfAMinuteOf1080p60(benchmark::State& state) {
  const fs::path& movie = demoMovie();
  if (!fs::exists(movie)) return state.SkipWithError("the demonstration's movie could not be made");
  const RecordingMetadata metadata = demoMetadata();
  std::size_t found = 0;
  for (auto _ : state) found = WorkMomentAnalyzer::moments(movie, metadata).size();
  state.counters["moments"] = static_cast<double>(found);
}
BENCHMARK(BM_WorkMomentsOfAMinuteOf1080p60)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The peer: the ffmpeg tool decoding every frame of the same movie, converting none.
void BM_FFmpegDecodingTheSameMinute(benchmark::State& state) {
  const fs::path& movie = demoMovie();
  if (!fs::exists(movie)) return state.SkipWithError("the demonstration's movie could not be made");
  for (auto _ : state)
    testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(movie) + " -f null - 2>&1");
}
BENCHMARK(BM_FFmpegDecodingTheSameMinute)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace WorkMomentBenches
}  // namespace vx
