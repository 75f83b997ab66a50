// The moments of work of a minute of 1080p60 screen recording whose desktop kept the clicks back,
// beside the ffmpeg tool decoding the same movie once (the least a reading of every frame costs),
// on its own threads and on one.
// The first demonstration rests twelve times at a place that then changes and twelve times where
// nothing does, gliding half a second between rests: the pointer rests nearly all the time. The
// second rests once a second, for 0.6 s, every other rest at a place that changes. Both are
// written as the recorder writes (a key frame every second); the first also with a key frame
// every ten seconds.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "render/Analysis/WorkMomentAnalyzer.h"
#include "tests/support/MovieProbe.h"

namespace vx {
namespace WorkMomentBenches {
namespace {

namespace fs = std::filesystem;

constexpr double kMinute = 60;
const UnitPoint2 kPlaces[] = {{0.25, 0.28}, {0.75, 0.28}, {0.75, 0.72}, {0.25, 0.72}};
const UnitPoint2 kMiddle{0.5, 0.5};

// A rest of the pointer, arriving at `arrives` after a straight glide from the last one; a box
// appears at its place at `changes` (a button pressed there) until `unchanges`, unless negative.
struct Stop {
  UnitPoint2 at;
  double arrives = 0;
  double leaves = 0;
  double changes = -1;
  double unchanges = -1;
};

enum Demonstration { longRests = 0, aRestEachSecond = 1, longRestsFewKeyFrames = 2 };

// Rounds of five seconds: glide, rest at a place that changes 1.2 s in, glide, rest in the middle.
std::vector<Stop> longRestStops() {
  std::vector<Stop> stops;
  for (int k = 0; k < 12; ++k) {
    const double round = k * 5.0;
    stops.push_back({kPlaces[k % 4], round + 0.5, round + 2.5, round + 1.2, round + 5.0});
    stops.push_back({kMiddle, round + 3.0, round + 5.0});
  }
  return stops;
}

// A glide of 0.4 s and a rest of 0.6 s each second; every other rest sees a change 0.35 s in.
std::vector<Stop> restEachSecondStops() {
  std::vector<Stop> stops;
  for (int k = 0; k < static_cast<int>(kMinute); ++k) {
    const UnitPoint2 place = k % 2 == 0 ? kPlaces[(k / 2) % 4] : kMiddle;
    stops.push_back({place, k + 0.4, k + 1.0, k % 2 == 0 ? k + 0.75 : -1.0, k + 1.0});
  }
  return stops;
}

std::vector<Stop> stopsOf(Demonstration demonstration) {
  return demonstration == aRestEachSecond ? restEachSecondStops() : longRestStops();
}

int keyIntervalOf(Demonstration demonstration) { return demonstration == longRestsFewKeyFrames ? 600 : 60; }

// Light grey, with the boxes of the demonstration's changes.
const fs::path& demoMovie(Demonstration demonstration) {
  static std::map<Demonstration, fs::path> movies;
  if (auto made = movies.find(demonstration); made != movies.end()) return made->second;
  const fs::path path = bench::runFolder() / fmt::format("work-{}.mov", static_cast<int>(demonstration));
  std::string boxes;
  for (const Stop& stop : stopsOf(demonstration)) {
    if (stop.changes < 0) continue;
    boxes += fmt::format("{}drawbox=x={}:y={}:w=120:h=60:color=0x2050a0:t=fill:enable='between(t,{},{})'",
                         boxes.empty() ? "" : ",", static_cast<int>(stop.at.x * 1920) - 60,
                         static_cast<int>(stop.at.y * 1080) - 30, stop.changes, stop.unchanges);
  }
  // As the recorder writes: libx264 for real time.
  testing::runCommand(fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0xd8d8d8:size=1920x1080:rate=60 -t {} -vf \"{}\" "
      "-c:v libx264 -preset veryfast -tune zerolatency -g {} -pix_fmt yuv420p {} 2>&1",
      kMinute, boxes, keyIntervalOf(demonstration), testing::quoted(path)));
  return movies.emplace(demonstration, path).first->second;
}

// Sixty pointer samples a second, gliding from stop to stop and resting at each.
RecordingMetadata demoMetadata(Demonstration demonstration) {
  RecordingMetadata metadata(kMinute, Size2{1920, 1080});
  const std::vector<Stop> stops = stopsOf(demonstration);
  std::vector<CursorSample> samples;
  UnitPoint2 from = kMiddle;
  double left = 0;
  std::size_t next = 0;
  for (int i = 0; i < static_cast<int>(kMinute * 60); ++i) {
    const double t = i / 60.0;
    while (next < stops.size() && t >= stops[next].leaves) {
      from = stops[next].at;
      left = stops[next].leaves;
      ++next;
    }
    UnitPoint2 at = from;
    if (next < stops.size()) {
      const Stop& stop = stops[next];
      at = t >= stop.arrives ? stop.at : UnitPoint2::lerp(from, stop.at, (t - left) / (stop.arrives - left));
    }
    samples.push_back({t, at});
  }
  metadata.cursorSamples = std::move(samples);
  metadata.health.keyboardCaptured = false;
  return metadata;
}

void label(benchmark::State& state, Demonstration demonstration) {
  state.SetLabel(demonstration == longRests         ? "long rests, a key frame a second"
                 : demonstration == aRestEachSecond ? "a rest each second, a key frame a second"
                                                    : "long rests, a key frame every ten seconds");
}

void BM_WorkMomentsOfAMinuteOf1080p60(benchmark::State& state) {
  const auto demonstration = static_cast<Demonstration>(state.range(0));
  const fs::path& movie = demoMovie(demonstration);
  if (!fs::exists(movie)) return state.SkipWithError("the demonstration's movie could not be made");
  const RecordingMetadata metadata = demoMetadata(demonstration);
  std::size_t found = 0;
  for (auto _ : state) found = WorkMomentAnalyzer::moments(movie, metadata).size();
  state.counters["moments"] = static_cast<double>(found);
  label(state, demonstration);
}
BENCHMARK(BM_WorkMomentsOfAMinuteOf1080p60)
    ->Arg(longRests)
    ->Arg(aRestEachSecond)
    ->Arg(longRestsFewKeyFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The peer: the ffmpeg tool decoding every frame of the same movie, converting none, on as many
// threads as it takes (its default) or on one.
void BM_FFmpegDecodingTheSameMinute(benchmark::State& state) {
  const auto demonstration = static_cast<Demonstration>(state.range(0));
  const fs::path& movie = demoMovie(demonstration);
  if (!fs::exists(movie)) return state.SkipWithError("the demonstration's movie could not be made");
  const std::string threads = state.range(1) == 0 ? "" : fmt::format("-threads {} ", state.range(1));
  for (auto _ : state)
    testing::runCommand("ffmpeg -nostdin -v error " + threads + "-i " + testing::quoted(movie) +
                        " -f null - 2>&1");
  label(state, demonstration);
}
BENCHMARK(BM_FFmpegDecodingTheSameMinute)
    ->ArgNames({"demonstration", "threads"})
    ->Args({longRests, 0})
    ->Args({longRests, 1})
    ->Args({aRestEachSecond, 0})
    ->Args({longRestsFewKeyFrames, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
}  // namespace WorkMomentBenches
}  // namespace vx
