// Saving and loading the package of a one-hour project, fsyncs included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int kHour = 3600;
constexpr int kPointerRate = 60;

// An hour as a polished project holds it: pointer paths at 60 Hz, a click every three seconds,
// steady typing, the microphone's levels and a transcript with its loudness envelope.
DemoProject hourOfProject() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "An hour of demo";
  p.assetDurations = {{"recording.mov", kHour}, {"camera.mov", kHour}};
  p.cameraAsset = "camera.mov";
  RecordingMetadata m(kHour);
  std::vector<CursorSample> path;
  path.reserve(kHour * kPointerRate);
  for (int i = 0; i < kHour * kPointerRate; ++i) {
    const double t = static_cast<double>(i) / kPointerRate;
    path.push_back({t, {0.5 + 0.4 * std::sin(t * 0.7), 0.5 + 0.4 * std::cos(t * 1.3)}, CursorKind::arrow});
  }
  m.cursorSamples = CowVector<CursorSample>(path);
  m.rawCursorSamples = CowVector<CursorSample>(std::move(path));
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < kHour / 3; ++i)
    clicks.emplace_back(UUID::random(), i * 3.0, UnitPoint2{0.3, 0.6}, MouseButton::left);
  m.clicks = CowVector<ClickEvent>(std::move(clicks));
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i < kHour * 2; ++i)
    keys.emplace_back(UUID::random(), i * 0.5, std::vector<std::string>{"A"}, false);
  m.keystrokes = CowVector<KeystrokeEvent>(std::move(keys));
  std::vector<float> levels;
  for (int i = 0; i < kHour * Transcript::envelopeRate; ++i)
    levels.push_back(static_cast<float>(0.3 + 0.2 * std::sin(i * 0.01)));
  m.micLevels = CowVector<float>(std::vector<float>(levels.begin(), levels.begin() + kHour * 10));
  p.metadata = std::move(m);
  std::vector<TranscriptWord> words;
  for (int i = 0; i < kHour * 5 / 2; ++i)
    words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.3, 0.9f);
  p.transcript = Transcript(std::move(words), {}, "en_US", std::chrono::system_clock::now(),
                            Transcript::packEnvelope(levels));
  return p;
}

void BM_SaveHourProject(benchmark::State& state) {
  const fs::path folder = bench::scratchFolder("package-bench");
  const ProjectPackage package{folder / "Hour.recproj"};
  const DemoProject project = hourOfProject();
  for (auto _ : state) {
    if (!package.save(project)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(package.projectFileURL())));
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveHourProject)->Unit(benchmark::kMillisecond);

void BM_LoadHourProject(benchmark::State& state) {
  const fs::path folder = bench::scratchFolder("package-bench");
  const ProjectPackage package{folder / "Hour.recproj"};
  if (!package.save(hourOfProject())) state.SkipWithError("save failed");
  for (auto _ : state) benchmark::DoNotOptimize(package.load());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(package.projectFileURL())));
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadHourProject)->Unit(benchmark::kMillisecond);

// The same document through the JSON libraries alone, in the same run: nlohmann-json's parse and
// dump (the layer's former tree) and simdjson's parse (the layer's parser now), as the floors the
// package's load and save are held against.
const std::string& hourText() {
  static const std::string text = *ProjectPackage::encode(hourOfProject());
  return text;
}

void BM_HourProjectNlohmannParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(hourText()));
}
BENCHMARK(BM_HourProjectNlohmannParse)->Unit(benchmark::kMillisecond);

void BM_HourProjectNlohmannDump(benchmark::State& state) {
  const nlohmann::json tree = nlohmann::json::parse(hourText());
  for (auto _ : state) benchmark::DoNotOptimize(tree.dump());
}
BENCHMARK(BM_HourProjectNlohmannDump)->Unit(benchmark::kMillisecond);

void BM_HourProjectSimdjsonParse(benchmark::State& state) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(hourText());
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_HourProjectSimdjsonParse)->Unit(benchmark::kMillisecond);

// The document alone, without the files: decoding and encoding the text.
void BM_HourProjectDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPackage::decode(hourText()));
}
BENCHMARK(BM_HourProjectDecode)->Unit(benchmark::kMillisecond);

void BM_HourProjectEncode(benchmark::State& state) {
  const DemoProject project = hourOfProject();
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPackage::encode(project));
}
BENCHMARK(BM_HourProjectEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
