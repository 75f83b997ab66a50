// The feature panels on the one-hour project: the transcript's flow layout of 9,000 words (first
// layout, relayout at a new width, the current word at each 60 Hz tick), typing stretches for
// 20,000 keystrokes over 300 clips, the Auto Polish panel's update after a run, and the voiceover
// script's relayout per keystroke with 100 lines, and the privacy panel of 500 covers shown again
// after an edit.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Inspectors/InspectorPane.h"
#include "app/Inspectors/TranscriptState.h"
#include "app/Inspectors/WordChip.h"
#include "app/Model/EditorTool.h"
#include "app/Panels/MagicPanel.h"
#include "app/Panels/SpeedUpTypingState.h"
#include "app/Panels/VoiceoverPanelState.h"
#include "app/Timeline/LaneReducers.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchModel.h"
#include "bench/support/StillPreview.h"
#include "core/Project/ClipTrimming.h"
#include "core/Project/ProjectPackage.h"

namespace vx::PanelBenches {

QApplication& panelApplication() {
  static int argc = 1;
  static char name[] = "PanelBench";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct HourWords {
  DemoProject project = bench::hourLongProject();
  std::vector<TimelineWord> words = project.timelineWords();
};

HourWords& hourWords() {
  static HourWords shared;
  return shared;
}

std::vector<std::unique_ptr<WordParagraph>> buildParagraphs(const std::vector<TimelineWord>& words) {
  std::vector<std::unique_ptr<WordParagraph>> out;
  for (const auto& indexes : TranscriptState::paragraphs(words)) {
    std::vector<WordChip> chips;
    chips.reserve(indexes.size());
    for (std::size_t i : indexes) chips.push_back({words[i], false, false});
    out.push_back(std::make_unique<WordParagraph>(std::move(chips), indexes.front()));
  }
  return out;
}

// Paragraphs, chip measuring and the first placing at the pane's width.
void BM_TranscriptFirstLayout(benchmark::State& state) {
  panelApplication();
  const auto& words = hourWords().words;
  for (auto _ : state) {
    auto paragraphs = buildParagraphs(words);
    for (auto& p : paragraphs) p->layoutAt(252);
    benchmark::DoNotOptimize(paragraphs.data());
  }
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_TranscriptFirstLayout)->Unit(benchmark::kMillisecond);

// Every paragraph placed again at a new width (the pane resized).
void BM_TranscriptRelayoutAtNewWidth(benchmark::State& state) {
  panelApplication();
  auto paragraphs = buildParagraphs(hourWords().words);
  double width = 252;
  for (auto _ : state) {
    width = width == 252 ? 320 : 252;
    for (auto& p : paragraphs) p->layoutAt(width);
  }
}
BENCHMARK(BM_TranscriptRelayoutAtNewWidth)->Unit(benchmark::kMillisecond);

// One playback tick: the current word by binary search and the old and new chips marked.
void BM_TranscriptCurrentWordTick(benchmark::State& state) {
  panelApplication();
  HourWords& h = hourWords();
  auto paragraphs = buildParagraphs(h.words);
  for (auto& p : paragraphs) p->layoutAt(252);
  double playhead = 0;
  std::optional<std::size_t> shown;
  for (auto _ : state) {
    playhead += 1.0 / 60;
    if (playhead > h.project.duration()) playhead = 0;
    const auto now = TranscriptState::currentWordAtPlayhead(h.project, h.words, playhead);
    if (now != shown) {
      for (auto& p : paragraphs) {
        if (shown && *shown >= p->first() && *shown < p->first() + p->count()) p->setCurrent(std::nullopt);
        if (now && *now >= p->first() && *now < p->first() + p->count()) p->setCurrent(now);
      }
      shown = now;
    }
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_TranscriptCurrentWordTick)->Unit(benchmark::kMicrosecond);

// The typing section's render: the stretches and the saving tried on a copy.
void BM_TypingStretches20kKeysOver300Clips(benchmark::State& state) {
  DemoProject p = bench::crowdedHourLongProject();
  std::vector<KeystrokeEvent> keys;
  keys.reserve(20'000);
  for (int i = 0; i < 20'000; ++i)
    keys.emplace_back(UUID::random(), i * 0.18, std::vector<std::string>{"a"}, false);
  p.metadata.keystrokes = keys;
  for (auto _ : state) {
    const auto view = SpeedUpTypingState::make(p);
    benchmark::DoNotOptimize(SpeedUpTypingState::saving(p, 3));
    benchmark::DoNotOptimize(view.total);
  }
}
BENCHMARK(BM_TypingStretches20kKeysOver300Clips)->Unit(benchmark::kMillisecond);

// The Auto Polish panel's update once a run has set a new report.
void BM_AutoPolishPanelUpdateAfterRun(benchmark::State& state) {
  panelApplication();
  bench::ScratchModel scratch{"panel-bench"};
  const ProjectPackage package{scratch.folder / "Projects" / "Hour.recproj"};
  if (!package.createDirectories() || !package.save(bench::hourLongProject()))
    return state.SkipWithError("no package");
  bool done = false;
  scratch.model->projectFiles().openProject(package.url, [&] { done = true; });
  scratch.main.runUntil([&] { return done; }, std::chrono::minutes(5));
  if (!scratch.model->document().project->has_value()) return state.SkipWithError("the project did not open");
  scratch.model->runAutoPolish(DirectorSettings{});
  MagicPanel panel(*scratch.model);
  for (auto _ : state) {
    panel.sync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  scratch.main.runPending();
}
BENCHMARK(BM_AutoPolishPanelUpdateAfterRun)->Unit(benchmark::kMillisecond);

// One keystroke in a script of 100 lines: the line marked and the plan laid out again.
void BM_ScriptRelayoutPerKeystroke100Lines(benchmark::State& state) {
  const DemoProject project = bench::hourLongProject();
  const std::optional<DemoProject> open = project;
  VoiceoverPlan plan;
  for (int i = 0; i < 100; ++i)
    plan.segments.push_back(VoiceoverSegment::line("Here we open the settings and look around."));
  std::string typed = plan.segments[50].text;
  for (auto _ : state) {
    typed.push_back('x');
    VoiceoverPanelState::setText(plan.segments[50], typed);
    VoiceoverPanelState::relayout(plan, open);
    benchmark::DoNotOptimize(plan.segments.back().start);
  }
}
BENCHMARK(BM_ScriptRelayoutPerKeystroke100Lines)->Unit(benchmark::kMicrosecond);

// The privacy tool's inspector in a window of the editor's inspector size, over the crowded hour
// (500 covers over 300 clips); each iteration is one edit, then what the user waits for: the
// panel's update, its layout, the widgets it let go and its painting. Arg 0 switches one cover
// (one row changes), arg 1 trims the first clip and undoes it in turn (the time of every later
// row changes).
void BM_PrivacyPanelAfterEditWith500Covers(benchmark::State& state) {
  panelApplication();
  bench::ScratchModel scratch{"panel-bench-privacy"};
  const ProjectPackage package{scratch.folder / "Projects" / "Crowded.recproj"};
  if (!package.createDirectories() || !package.save(bench::crowdedHourLongProject()))
    return state.SkipWithError("no package");
  bool done = false;
  scratch.model->projectFiles().openProject(package.url, [&] { done = true; });
  scratch.main.runUntil([&] { return done; }, std::chrono::minutes(5));
  if (!scratch.model->document().project->has_value()) return state.SkipWithError("the project did not open");
  bench::StillPreview preview;
  EditorTool tool = EditorTool::privacy;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new InspectorPane(*scratch.model, preview,
                                      {[&] { return tool; }, [&](const EditorTool& t) { tool = t; }}));
  window.resize(300, 880);
  window.show();
  const auto settle = [&] {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  };
  settle();
  const bool trims = state.range(0) == 1;
  const UUID first = scratch.model->document().project->value().timeline.clips.front().id;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    if (trims && odd)
      scratch.model->document().edit("Trim clip", [&](DemoProject& p) {
        ClipTrimming::trimClip(p, first, ClipEdge::trailing, 11, LaneReducers::kShortestTrimmedClip);
      });
    else if (trims)
      scratch.model->document().undo();
    else
      scratch.model->document().edit("Cover", [&](DemoProject& p) { p.redactions[7].isEnabled = !odd; });
    settle();
  }
  scratch.main.runPending();
}
BENCHMARK(BM_PrivacyPanelAfterEditWith500Covers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace vx::PanelBenches
