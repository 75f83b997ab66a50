// The editor: the palette's query over its 47 commands, one build of the command table, the
// project icon with its thumbnail written, a 1080p project opened in the editor window to its
// first drawn preview frame, and a split, a trim, the undo of each and a scrub in the editor
// window over the crowded hour.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Editor/EditorCommands.h"
#include "app/Editor/EditorView.h"
#include "app/Editor/FolderIcon.h"
#include "app/Editor/ProjectIcon.h"
#include "app/Preview/GLPreviewView.h"
#include "app/Preview/PreviewController.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/TimelineContent.h"
#include "app/Timeline/TimelineView.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchModel.h"
#include "core/Project/ProjectPackage.h"
#include "render/Source/PreviewFrameLoader.h"
#include "tests/support/ManualPreviewTimers.h"

namespace vx::EditorBenches {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(60);

QApplication& application() {
  static int argc = 1;
  static char name[] = "EditorBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

class NoFolderIcon final : public FolderIcon {
 public:
  bool set(const fs::path&, const fs::path&) override { return true; }
};

// A project of `seconds` over a 1920 × 1080 test movie, saved as `name` in `folder`.
fs::path makeProject(const fs::path& folder, const std::string& name, double seconds) {
  const ProjectPackage package{folder / (name + ".recproj")};
  if (!package.createDirectories()) std::abort();
  const fs::path movie = package.assetURL("screen.mov");
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d={} -c:v libx264 -preset veryfast "
      "-pix_fmt yuv420p '{}'",
      seconds, movie.string());
  if (std::system(command.c_str()) != 0) std::abort();
  DemoProject project;
  project.id = UUID::random();
  project.name = name;
  project.sourceSize = project.canvas = {1920, 1080};
  project.timeline = Timeline("screen.mov", seconds);
  project.assetDurations["screen.mov"] = seconds;
  if (!package.save(project)) std::abort();
  return package.url;
}

bool open(bench::ScratchModel& scratch, const fs::path& url) {
  bool done = false;
  scratch.model->projectFiles().openProject(url, [&] { done = true; });
  return scratch.main.runUntil([&] { return done; }, kPatience) &&
         scratch.model->document().project->has_value();
}

// The table and the palette over a small open project.
struct Palette {
  bench::ScratchModel scratch{"editor-bench-palette"};
  CommandTableInputs inputs;

  Palette() {
    DemoProject project;
    project.id = UUID::random();
    project.name = "Demo";
    project.timeline = Timeline("recording.mov", 10);
    project.assetDurations = {{"recording.mov", 10}};
    const ProjectPackage package{scratch.folder / "Projects" / "Demo.recproj"};
    if (!package.createDirectories() || !package.save(project) || !open(scratch, package.url)) std::abort();
    inputs.model = scratch.model.get();
    inputs.playhead = 4;
    inputs.selectTool = [](EditorTool) {};
    inputs.openExport = [] {};
    inputs.step = [](int) {};
    inputs.editCrop = [] {};
    inputs.chooseShareFile = [](const std::string&) { return std::optional<fs::path>(); };
  }
};

Palette& palette() {
  static Palette shared;
  return shared;
}

void BM_CommandTableBuild(benchmark::State& state) {
  const CommandTableInputs& inputs = palette().inputs;
  for (auto _ : state) {
    auto table = EditorCommands::table(inputs);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(EditorCommands::kCount));
}
BENCHMARK(BM_CommandTableBuild)->Unit(benchmark::kMicrosecond);

// A three-word query, lower-cased and split per command as the palette does on each key.
void BM_PaletteQuery47(benchmark::State& state) {
  const auto table = EditorCommands::table(palette().inputs);
  for (auto _ : state) {
    int shown = 0;
    for (const EditorCommand& command : table) shown += command.matches("Zoom at playhead") ? 1 : 0;
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_PaletteQuery47)->Unit(benchmark::kMicrosecond);

// The icon card and the 360-wide thumbnail from a 1080p snapshot, both written to the package.
void BM_ProjectIconSet(benchmark::State& state) {
  application();
  bench::ScratchModel scratch{"editor-bench-icon"};
  const fs::path package = scratch.folder / "Icon.recproj";
  fs::create_directories(package);
  QImage snapshot(1920, 1080, QImage::Format_RGB32);
  QPainter painter(&snapshot);
  painter.fillRect(snapshot.rect(), QColor(30, 40, 60));
  painter.fillRect(QRect(200, 150, 1200, 700), QColor(220, 225, 235));
  painter.end();
  NoFolderIcon icons;
  for (auto _ : state) ProjectIcon::set(snapshot, package, icons);
}
BENCHMARK(BM_ProjectIconSet)->Unit(benchmark::kMillisecond);

// The editor's services over the scratch model: a preview that draws on its own render lanes, made
// and warmed up as the application's are, on the manual clock, and no desktop dialogs.
EditorView::Services editorServices(bench::ScratchModel& scratch, ManualPreviewTimers& timers,
                                    FolderIcon& icons) {
  EditorView::Services services;
  services.makeController = [&scratch, &timers] {
    PreviewController::Services p;
    p.clock = &scratch.clock;
    p.timers = &timers;
    p.mainQueue = &scratch.main;
    p.makesRenderer = true;
    p.warmsRenderer = true;
    return std::make_unique<PreviewController>(std::move(p));
  };
  services.exportDesktop.chooseFile = [](QWidget*, const QString&, ExportContainer) {
    return std::optional<fs::path>();
  };
  services.exportDesktop.reveal = [](const fs::path&) {};
  services.chooseShareFile = [](QWidget*, const QString&) { return std::optional<fs::path>(); };
  services.showRecorderBar = [] {};
  services.folderIcon = &icons;
  return services;
}

// The editor window (1440 × 880) over the model; each iteration opens the other of two 1080p
// projects and waits for the preview's first picture of it (a new recording drops the pictures
// of the last, so the serial starts again from zero).
void BM_Open1080pToFirstFrame(benchmark::State& state) {
  application();
  bench::ScratchModel scratch{"editor-bench-open"};
  const fs::path projects = scratch.folder / "Projects";
  const fs::path urls[2] = {makeProject(projects, "First", 2), makeProject(projects, "Second", 2)};
  ManualPreviewTimers timers{scratch.clock};
  NoFolderIcon icons;
  EditorView::Services services = editorServices(scratch, timers, icons);
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* editor = new EditorView(*scratch.model, std::move(services), window.get());
  layout->addWidget(editor);
  window->resize(1440, 880);
  window->show();
  QApplication::processEvents();

  int next = 0;
  for (auto _ : state) {
    if (!open(scratch, urls[next])) {
      state.SkipWithError("the project did not open");
      break;
    }
    // The preview view draws on Qt's display timer: Qt's events run at least every millisecond.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const auto drawnHere = [&] {
      QApplication::processEvents();
      const PreviewController& preview = editor->controller();
      return preview.project() && preview.project()->id == scratch.model->document().project->value().id &&
             preview.imageSerial() > 0;
    };
    bool drawn = false;
    while (!(drawn = scratch.main.runUntil(drawnHere, std::chrono::milliseconds(1))) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    if (!drawn) {
      state.SkipWithError("no frame was drawn");
      break;
    }
    next = 1 - next;
  }
  window.reset();
  scratch.main.runPending();
}
BENCHMARK(BM_Open1080pToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The crowded hour over an hour-long movie of its own (small and at one picture a second, so
// that it is quick to make), saved as `name` in `folder`. Its key frames lie a second apart, as in
// the recorder's movies (a key frame a second whatever the frame rate): a scrub's picture, the
// key frame nearest the place, is one picture decoded, as in a recording.
fs::path makeHourProject(const fs::path& folder, const std::string& name) {
  const ProjectPackage package{folder / (name + ".recproj")};
  if (!package.createDirectories()) std::abort();
  const fs::path movie = package.assetURL("recording.mov");
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=640x360:r=1:d={} -c:v libx264 -preset veryfast "
      "-crf 40 -g 1 -pix_fmt yuv420p '{}'",
      bench::kHour, movie.string());
  if (std::system(command.c_str()) != 0) std::abort();
  fs::copy_file(movie, package.assetURL("camera.mov"));
  DemoProject project = bench::crowdedHourLongProject();
  project.sourceSize = {640, 360};
  if (!package.save(project)) std::abort();
  return package.url;
}

// The editor window (1440 × 880) with the crowded hour open and its first preview picture of the
// recording shown, the render lanes idle: what a person looks at before the first gesture.
struct HourEditor {
  bench::ScratchModel scratch{"editor-bench-hour"};
  ManualPreviewTimers timers{scratch.clock};
  NoFolderIcon icons;
  std::unique_ptr<QWidget> window;
  EditorView* editor = nullptr;
  TimelineContent* timeline = nullptr;
  // From the recording's first picture shown until the lanes were idle and the document's
  // warm-up had drawn what it would.
  double warmUpSeconds = 0;

  bool open() {
    application();
    const fs::path url = makeHourProject(scratch.folder / "Projects", "Hour");
    EditorView::Services services = editorServices(scratch, timers, icons);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    editor = new EditorView(*scratch.model, std::move(services), window.get());
    layout->addWidget(editor);
    window->resize(1440, 880);
    window->show();
    QApplication::processEvents();
    if (!EditorBenches::open(scratch, url)) return false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The first picture made is the cleared canvas; the recording's comes after it.
    const auto recordingShown = [&] {
      const auto shown = editor->controller().shownPicture();
      return shown && shown->sourceTime;
    };
    while (!recordingShown() && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents();
      scratch.main.runUntil([] { return false; }, std::chrono::milliseconds(1));
    }
    // The person looks at the document's first picture before working on it: the warm-up of the
    // document, which begins once a picture of it is shown, has done what it does by then.
    const auto shownAt = std::chrono::steady_clock::now();
    editor->controller().waitForWarmUp();
    warmUpSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count();
    auto* view = dynamic_cast<TimelineView*>(editor->timeline());
    timeline = view ? view->content() : nullptr;
    settle();
    return timeline != nullptr;
  }

  // What follows an edit on the main thread: the model's and the preview's posted work, the
  // widgets' layout and painting, and the widgets let go.
  void settle() {
    scratch.main.runPending();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scratch.main.runPending();
    QApplication::processEvents();
  }

  ~HourEditor() {
    window.reset();
    scratch.main.runPending();
  }
};

enum class HourEdit { split, trim, undoOfSplit, undoOfTrim };

// One edit in the editor over the crowded hour, the playhead half way through: a split at the
// playhead, a trim of the clip under it, or the undo of a split or of a trim; each is taken back
// (or made again), untimed, before the next. The processor time is the main thread's.
void BM_EditorEditHour(benchmark::State& state) {
  HourEditor hour;
  if (!hour.open()) return state.SkipWithError("the hour did not open in the editor");
  AppModel& model = *hour.scratch.model;
  const auto edit = static_cast<HourEdit>(state.range(0));
  constexpr double kAt = 1806;
  hour.editor->controller().seek(kAt);
  hour.settle();
  const DemoProject& project = model.document().project->value();
  const VideoClip& under = project.timeline.clips[static_cast<std::size_t>(kAt / 12)];
  const TrimDrag trim{under.id, ClipEdge::trailing, under.end() - 2};
  const auto split = [&] { hour.timeline->perform(TimelineActionKinds::SplitClip{}); };
  const auto trimClip = [&] { hour.timeline->perform(TimelineActionKinds::TrimClip{trim}); };
  const bool undoes = edit == HourEdit::undoOfSplit || edit == HourEdit::undoOfTrim;
  for (auto _ : state) {
    if (undoes) {
      state.PauseTiming();
      edit == HourEdit::undoOfSplit ? split() : trimClip();
      hour.settle();
      state.ResumeTiming();
      model.document().undo();
    } else if (edit == HourEdit::split) {
      split();
    } else {
      trimClip();
    }
    hour.settle();
    if (!undoes) {
      state.PauseTiming();
      model.document().undo();
      hour.settle();
      state.ResumeTiming();
    }
  }
  constexpr const char* kLabels[] = {"split", "trim", "undo of a split", "undo of a trim"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_EditorEditHour)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Counts the paints of the widget it filters the events of.
class PaintCount final : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A scrub in the editor over the crowded hour: the playhead goes to another place in the hour, as
// the timeline's scrub gesture moves it, and the time runs until the editor's preview view has
// painted the picture drawn for that place (the seek asking for it, the widgets' own display timer
// and paints; Qt's events run at least every millisecond). Each iteration is one place, 233.7 s
// after the one before, so that no place falls among the key frames kept beside an earlier one.
// Counters: the median, the 95th percentile and the longest of the waits; where they go, a
// picture's steps on its render lane; the exact decodes among them (a scrub that moves on is
// answered by key-frame pictures); and how long the document's warm-up took after its first
// picture, before the scrub began.
void BM_EditorScrubHour(benchmark::State& state) {
  HourEditor hour;
  if (!hour.open()) return state.SkipWithError("the hour did not open in the editor");
  PreviewController& preview = hour.editor->controller();
  auto* view = hour.editor->findChild<GLPreviewView*>();
  if (!view) return state.SkipWithError("the editor has no preview view");
  PaintCount paints;
  view->installEventFilter(&paints);
  const auto decodedBefore =
      preview.loader() ? preview.loader()->decodeTimes() : PreviewFrameLoader::DecodeTimes{};
  const auto countsBefore = preview.renderCounts();
  preview.setScrubbing(true);
  std::vector<double> waits;
  int place = 0;
  for (auto _ : state) {
    const double at = std::floor(std::fmod(137.4 + 233.7 * place++, bench::kHour - 60)) + 0.5;
    const auto asked = std::chrono::steady_clock::now();
    preview.seek(at);
    const auto deadline = asked + kPatience;
    // Answered by the picture of the job handed in for this place (the loader's frame for it, the
    // nearest key frame's while the scrub moves on), once it is finished and the view has painted
    // after that: each paint shows the newest finished picture.
    const auto shows = [&] {
      const auto job = preview.lastPausedJob();
      const auto shown = preview.shownPicture();
      return job && job->frameTime && std::abs(*job->frameTime - at) < 1 && shown &&
             shown->job >= job->number;
    };
    std::optional<int> paintsWhenShown;
    const auto painted = [&] {
      if (!paintsWhenShown && shows()) paintsWhenShown = paints.count;
      QApplication::processEvents();
      return paintsWhenShown && paints.count > *paintsWhenShown;
    };
    bool shown = false;
    while (!(shown = hour.scratch.main.runUntil(painted, std::chrono::milliseconds(1))) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    QApplication::processEvents();
    if (!shown) {
      state.SkipWithError("the preview did not show the place scrubbed to");
      break;
    }
    waits.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
  }
  preview.setScrubbing(false);
  hour.settle();
  // Where a wait's time goes: a picture's steps on its render lane.
  const auto counts = preview.renderCounts();
  if (const double jobs = static_cast<double>(counts.drawnJobs - countsBefore.drawnJobs); jobs > 0) {
    state.counters["lane_upload_ms"] = (counts.uploadSeconds - countsBefore.uploadSeconds) / jobs * 1e3;
    state.counters["lane_composite_ms"] =
        (counts.compositeSeconds - countsBefore.compositeSeconds) / jobs * 1e3;
    state.counters["lane_readback_ms"] = (counts.readBackSeconds - countsBefore.readBackSeconds) / jobs * 1e3;
  }
  state.counters["drawn"] = static_cast<double>(counts.rendered - countsBefore.rendered);
  state.counters["warm_up_ms"] = hour.warmUpSeconds * 1e3;
  std::sort(waits.begin(), waits.end());
  const auto share = [&](double f) {
    return waits.empty() ? 0
                         : waits[std::min(waits.size() - 1,
                                          static_cast<std::size_t>(f * static_cast<double>(waits.size())))];
  };
  state.counters["median_ms"] = share(0.5);
  state.counters["p95_ms"] = share(0.95);
  state.counters["longest_ms"] = waits.empty() ? 0 : waits.back();
  if (preview.loader()) {
    const auto decoded = preview.loader()->decodeTimes();
    if (decoded.frames > decodedBefore.frames)
      state.counters["decode_frame_ms"] = (decoded.seconds - decodedBefore.seconds) /
                                          static_cast<double>(decoded.frames - decodedBefore.frames) * 1e3;
    state.counters["frames_decoded"] = static_cast<double>(decoded.frames - decodedBefore.frames);
  }
}
BENCHMARK(BM_EditorScrubHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace vx::EditorBenches
