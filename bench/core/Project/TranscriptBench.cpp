// The transcript of a one-hour take: packing its loudness envelope and its JSON form, which the
// project's load and save carry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Project/Transcript.h"

namespace vx {
namespace {

constexpr int kHourOfLevels = 3600 * Transcript::envelopeRate;

std::vector<float> hourOfLevels() {
  std::vector<float> levels;
  levels.reserve(kHourOfLevels);
  for (int i = 0; i < kHourOfLevels; ++i)
    levels.push_back(static_cast<float>(0.3 + 0.25 * std::sin(i * 0.013)));
  return levels;
}

// About two and a half words a second for the whole hour.
Transcript hourOfTranscript() {
  std::vector<TranscriptWord> words;
  for (int i = 0; i < 9000; ++i) {
    words.emplace_back(UUID::random(), i % 25 == 0 ? "um," : "word", i * 0.4, i * 0.4 + 0.3, 0.92f);
  }
  return Transcript(std::move(words), {{12.5, 0.6}, {900, 1.2}}, "en_US", std::chrono::system_clock::now(),
                    Transcript::packEnvelope(hourOfLevels()));
}

void BM_PackEnvelopeHour(benchmark::State& state) {
  const std::vector<float> levels = hourOfLevels();
  for (auto _ : state) benchmark::DoNotOptimize(Transcript::packEnvelope(levels));
  state.SetItemsProcessed(state.iterations() * kHourOfLevels);
}
BENCHMARK(BM_PackEnvelopeHour)->Unit(benchmark::kMillisecond);

void BM_EncodeTranscriptHour(benchmark::State& state) {
  const Transcript t = hourOfTranscript();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = encodeJSON(t);
    bytes += text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeTranscriptHour)->Unit(benchmark::kMillisecond);

void BM_DecodeTranscriptHour(benchmark::State& state) {
  const std::string text = *encodeJSON(hourOfTranscript());
  for (auto _ : state) benchmark::DoNotOptimize(decodeJSON<Transcript>(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeTranscriptHour)->Unit(benchmark::kMillisecond);

// The quiet-point search over the windows transcript edits use (0.15 s).
void BM_QuietestInWindow(benchmark::State& state) {
  const Transcript t = hourOfTranscript();
  double at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.quietest(at, at + 0.15));
    at = std::fmod(at + 7.31, 3599);
  }
}
BENCHMARK(BM_QuietestInWindow);

}  // namespace
}  // namespace vx
