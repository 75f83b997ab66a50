// Placing an hour's transcript on an edited timeline: the transcript panel does it on every redraw
// and every transcript edit does it again, so it must not walk the clip list once per word.
#include <benchmark/benchmark.h>

#include <unordered_set>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/TranscriptEditing.h"

namespace vx::TimelineWordsBenches {
namespace {

constexpr int kWords = 10'000;
constexpr int kClips = 300;

// 10,000 words over 70 minutes of source; the timeline keeps 13 s of every 14, in 300 clips.
DemoProject editedHour() {
  DemoProject p;
  std::vector<VideoClip> clips;
  for (int i = 0; i < kClips; ++i) {
    clips.emplace_back(UUID::random(), "screen.mov", i * 13.0, i * 14.0, 13, 1, 0, false);
  }
  p.timeline = Timeline(std::move(clips));
  std::vector<TranscriptWord> words;
  for (int i = 0; i < kWords; ++i) {
    words.emplace_back(UUID::random(), i % 25 == 0 ? "um," : "word", i * 0.42, i * 0.42 + 0.3, 0.9f);
  }
  Transcript t;
  t.words = CowVector<TranscriptWord>(std::move(words));
  p.transcript = std::move(t);
  return p;
}

void BM_TimelineWordsIndexed(benchmark::State& state) {
  const DemoProject p = editedHour();
  for (auto _ : state) benchmark::DoNotOptimize(TranscriptEditing::timelineWords(p));
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_TimelineWordsIndexed)->Unit(benchmark::kMillisecond);

// The document's own scan of the clip list per word, for comparison.
void BM_TimelineWordsListScan(benchmark::State& state) {
  const DemoProject p = editedHour();
  for (auto _ : state) benchmark::DoNotOptimize(p.timelineWords());
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_TimelineWordsListScan)->Unit(benchmark::kMillisecond);

// Deleting a run of words in the middle, on a fresh copy of the document as an edit makes.
void BM_DeleteWordRun(benchmark::State& state) {
  const DemoProject p = editedHour();
  std::unordered_set<UUID> ids;
  for (int i = kWords / 2; i < kWords / 2 + 8; ++i) ids.insert(p.transcript->words[i].id);
  for (auto _ : state) {
    DemoProject edited = p;
    TranscriptEditing::deleteWords(edited, ids);
    benchmark::DoNotOptimize(edited);
  }
}
BENCHMARK(BM_DeleteWordRun)->Unit(benchmark::kMillisecond);

void BM_CaptionCuesFromTranscript(benchmark::State& state) {
  const DemoProject p = editedHour();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TranscriptEditing::captionCuesFromTranscript(
        p, TranscriptEditing::kCaptionCharacters, TranscriptEditing::kCaptionBreakOnPause));
  }
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_CaptionCuesFromTranscript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::TimelineWordsBenches
