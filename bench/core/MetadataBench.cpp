// Pointer lookups and the JSON form of a recording's metadata, at the size of a one-hour take.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Metadata/RecordingMetadata.h"

namespace vx::MetadataBenches {
namespace {

constexpr double kSampleRate = 60;
constexpr std::int64_t kHourOfSamples = 60 * 60 * 60;

std::vector<CursorSample> pointerPath(std::int64_t count) {
  std::vector<CursorSample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    samples.push_back({t,
                       {0.5 + 0.4 * std::sin(t * 0.7), 0.5 + 0.4 * std::cos(t * 1.3)},
                       i % 500 == 0 ? CursorKind::iBeam : CursorKind::arrow});
  }
  return samples;
}

// One hour as a recording ends up after Auto Polish: smoothed and raw paths, a click every few
// seconds, steady typing, a focus change a minute and the microphone envelope.
RecordingMetadata hourOfMetadata() {
  const double hour = 3600;
  RecordingMetadata m(hour);
  m.cursorSamples = pointerPath(kHourOfSamples);
  m.rawCursorSamples = CowVector<CursorSample>(pointerPath(kHourOfSamples));
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 1200; ++i) {
    clicks.emplace_back(UUID::random(), i * 3.0, UnitPoint2{0.3, 0.6}, MouseButton::left, false, i % 10 == 0,
                        i % 10 == 0 ? std::optional<double>(i * 3.0 + 0.5) : std::nullopt,
                        "org.example.editor", NormalizedRect{0.1, 0.1, 0.8, 0.8});
  }
  m.clicks = std::move(clicks);
  std::vector<KeystrokeEvent> keystrokes;
  for (int i = 0; i < 6000; ++i) {
    keystrokes.emplace_back(
        UUID::random(), i * 0.6,
        i % 20 == 0 ? std::vector<std::string>{"\u2318", "S"} : std::vector<std::string>{"A"}, i % 20 == 0,
        "org.example.editor");
  }
  m.keystrokes = std::move(keystrokes);
  for (int i = 0; i < 60; ++i)
    m.appSpans.push_back({i * 60.0, 60, "org.example.app" + std::to_string(i % 4), "App"});
  std::vector<float> levels;
  for (int i = 0; i < 36000; ++i) levels.push_back(static_cast<float>(0.2 + 0.1 * std::sin(i * 0.01)));
  m.micLevels = std::move(levels);
  m.health = CaptureHealth{216000, 12, 1, 5400};
  return m;
}

void BM_CursorPosition(benchmark::State& state) {
  RecordingMetadata m;
  m.cursorSamples = pointerPath(state.range(0));
  const double end = static_cast<double>(state.range(0)) / kSampleRate;
  // A fixed stride through the take, so lookups land all over the list.
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.cursorPosition(t));
    t = std::fmod(t + 7.31, end);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CursorPosition)->RangeMultiplier(8)->Range(64, kHourOfSamples)->Complexity(benchmark::oLogN);

void BM_EncodeHour(benchmark::State& state) {
  const RecordingMetadata m = hourOfMetadata();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = encodeJSON(m);
    bytes += text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeHour)->Unit(benchmark::kMillisecond);

void BM_DecodeHour(benchmark::State& state) {
  const std::string text = *encodeJSON(hourOfMetadata());
  for (auto _ : state) {
    auto m = decodeJSON<RecordingMetadata>(text);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DecodeHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::MetadataBenches
