// The inspectors with a one-hour project: rebuilding the pane's inspector when the selection
// changes, the canvas inspector's update after an edit, one slider step, one "Smoothing" step over
// an hour of pointer samples (off the main thread, with the preview following), the wallpaper
// listing and the thumbnails.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/DesignSystem/ColorPicker.h"
#include "app/Inspectors/CanvasInspector.h"
#include "app/Inspectors/CursorInspectorState.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/ImageOpenPanel.h"
#include "app/Inspectors/InspectorPane.h"
#include "app/Inspectors/ThumbnailPool.h"
#include "app/Inspectors/WallpaperListing.h"
#include "app/Model/EditorTool.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchModel.h"
#include "bench/support/StillPreview.h"
#include "platform/image/ImageThumbnail.h"
#include "tests/support/ManualPreviewTimers.h"

namespace vx::InspectorBenches {

namespace fs = std::filesystem;

QApplication& inspectorApplication() {
  static int argc = 1;
  static char name[] = "InspectorBench";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class NoColours : public ColorPicker {
 public:
  void pick(QWidget*, const QColor&, bool, std::function<void(const QColor&)>) override {}
};
class NoImages : public ImageOpenPanel {
 public:
  std::optional<fs::path> chooseImage(QWidget*) override { return std::nullopt; }
};

// The calling thread's own processor time, in seconds.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The hour-long project open in a scratch model.
struct HourOpen {
  bench::ScratchModel scratch{"inspector-bench"};
  bench::StillPreview preview;
  NoColours colours;
  NoImages images;
  bool opened = false;

  HourOpen() {
    inspectorApplication();
    const ProjectPackage package{scratch.folder / "Projects" / "Hour.recproj"};
    if (!package.createDirectories() || !package.save(bench::hourLongProject())) return;
    bool done = false;
    scratch.model->projectFiles().openProject(package.url, [&] { done = true; });
    scratch.main.runUntil([&] { return done; }, std::chrono::minutes(5));
    opened = scratch.model->document().project->has_value();
  }
  AppModel& model() { return *scratch.model; }
};

HourOpen& hour() {
  static HourOpen shared;
  return shared;
}

// The editor's preview following the model, as the editor window makes it, without a renderer
// (the drawing is the render lanes' work, off the main thread): each edit's update(project:), the
// composers rebuilt, is on the main thread.
struct FollowingPreview {
  ManualPreviewTimers timers;
  std::unique_ptr<PreviewController> controller;

  explicit FollowingPreview(HourOpen& h) : timers(h.scratch.clock) {
    PreviewController::Services services;
    services.clock = &h.scratch.clock;
    services.timers = &timers;
    services.mainQueue = &h.scratch.main;
    services.makesRenderer = false;
    controller = std::make_unique<PreviewController>(std::move(services));
    controller->follow(h.model());
    bool loaded = false;
    controller->load(h.model().document().project->value(), *h.model().document().package.get(),
                     [&] { loaded = true; });
    h.scratch.main.runUntil([&] { return loaded; }, std::chrono::minutes(1));
  }
};

WallpaperListing::Lister noWallpapers() {
  return [] { return std::vector<SystemWallpapers::Item>{}; };
}

// Selecting a clip builds the clip inspector, selecting nothing the canvas inspector again.
void BM_InspectorClipToCanvasAndBack(benchmark::State& state) {
  HourOpen& h = hour();
  if (!h.opened) return state.SkipWithError("the project did not open");
  auto tool = std::make_shared<EditorTool>(EditorTool::background);
  InspectorPane pane(h.model(), h.preview, Binding<EditorTool>::to(tool),
                     InspectorServices{&h.colours, &h.images}, noWallpapers());
  pane.resize(300, 900);
  const UUID clip = h.model().document().project->value().timeline.clips[0].id;
  for (auto _ : state) {
    h.model().document().selection.set(EditorSelection::clip(clip));
    h.model().document().selection.set(EditorSelection::none());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  h.scratch.main.runPending();
}
BENCHMARK(BM_InspectorClipToCanvasAndBack)->Unit(benchmark::kMillisecond);

// One edit of the screen style and the canvas inspector's update in place.
void BM_CanvasInspectorUpdateAfterOneEdit(benchmark::State& state) {
  HourOpen& h = hour();
  if (!h.opened) return state.SkipWithError("the project did not open");
  CanvasInspector inspector(h.model(), h.preview, h.colours, h.images, noWallpapers());
  inspector.resize(276, 1600);
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    const double value = (flip = !flip) ? 0.08 : 0.06;
    state.ResumeTiming();
    h.model().document().edit("Padding", [&](DemoProject& p) { p.screen.padding = value; });
  }
  h.scratch.main.runPending();
}
BENCHMARK(BM_CanvasInspectorUpdateAfterOneEdit)->Unit(benchmark::kMillisecond);

// One step of a drag of "Padding": the binding's edit inside the gesture, the inspector's update
// and the preview's.
void BM_CanvasSliderStep(benchmark::State& state) {
  HourOpen& h = hour();
  if (!h.opened) return state.SkipWithError("the project did not open");
  FollowingPreview preview(h);
  CanvasInspector inspector(h.model(), h.preview, h.colours, h.images, noWallpapers());
  const auto padding = FieldBindings::screen(h.model().document(), &ScreenStyle::padding);
  h.model().document().beginContinuousEdit();
  double value = 0.05;
  for (auto _ : state) {
    value = value > 0.19 ? 0.05 : value + 0.001;
    padding.set(value);
  }
  h.model().document().endContinuousEdit();
  h.scratch.main.runPending();
}
BENCHMARK(BM_CanvasSliderStep)->Unit(benchmark::kMillisecond);

// One accepted "Smoothing" step over the hour's 216,000 pointer samples: the slider's set, the
// path smoothed on the model's worker queue, and the result applied as one edit with the preview's
// update. The time is until the new path is in the document; "main_thread_ms" is the main thread's
// own processor time in it (it sleeps while the worker smooths), the figure that must stay within a
// frame.
void BM_SmoothingStep216000Samples(benchmark::State& state) {
  HourOpen& h = hour();
  if (!h.opened) return state.SkipWithError("the project did not open");
  FollowingPreview preview(h);
  const auto smoothing = CursorEdits::smoothing(h.model());
  h.model().document().beginContinuousEdit();
  bool flip = false;
  double mainSeconds = 0;
  double longestMain = 0;
  for (auto _ : state) {
    const double before = threadSeconds();
    smoothing.set((flip = !flip) ? 0.4 : 0.6);
    h.scratch.main.runUntil([&] { return !h.model().pendingCursorSmoothing(); }, std::chrono::minutes(1));
    const double main = threadSeconds() - before;
    mainSeconds += main;
    longestMain = std::max(longestMain, main);
  }
  h.model().document().endContinuousEdit();
  state.SetItemsProcessed(state.iterations() * 216'000);
  state.counters["main_thread_ms"] = mainSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["main_thread_longest_ms"] = longestMain * 1e3;
  h.scratch.main.runPending();
}
BENCHMARK(BM_SmoothingStep216000Samples)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 system pictures in nested folders and 12 landscape downloads among a few others.
struct WallpaperFolders {
  bench::ScratchFolder scratch{"wallpaper-bench"};
  fs::path root = scratch.path();
  fs::path downloads = root / "Downloads";
  fs::path system = root / "backgrounds";

  WallpaperFolders() {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(60, 90, 140));
    fs::create_directories(downloads);
    for (int i = 0; i < 16; ++i)
      picture.save(QString::fromStdString((downloads / ("download-" + std::to_string(i) + ".jpg")).string()),
                   "JPG", 95);
    for (int i = 0; i < 200; ++i) {
      const fs::path folder = system / ("set-" + std::to_string(i / 20));
      fs::create_directories(folder);
      // Noise, so that the file is large enough (over 200,000 bytes) to count as a desktop picture.
      QImage noisy(800, 520, QImage::Format_RGB32);
      std::uint32_t seed = 2463534242u + static_cast<std::uint32_t>(i);
      for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
          seed ^= seed << 13;
          seed ^= seed >> 17;
          seed ^= seed << 5;
          noisy.setPixel(x, y, seed & 0xFFFFFF);
        }
      }
      noisy.save(QString::fromStdString((folder / ("wallpaper-" + std::to_string(i) + ".jpg")).string()),
                 "JPG", 95);
    }
  }
  ~WallpaperFolders() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

WallpaperFolders& wallpaperFolders() {
  static WallpaperFolders shared;
  return shared;
}

void BM_WallpaperListing200And12(benchmark::State& state) {
  WallpaperFolders& folders = wallpaperFolders();
  const std::vector<fs::path> system = {folders.system};
  for (auto _ : state) {
    auto items = WallpaperListing::listFrom(folders.downloads, system);
    if (items.size() != 212) {
      const std::string message = "the folders listed " + std::to_string(items.size()) + " pictures, not 212";
      state.SkipWithError(message.c_str());
      break;
    }
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_WallpaperListing200And12)->Unit(benchmark::kMillisecond);

// From asking to the sixth thumbnail back on the main thread, on the pool's two workers.
void BM_FirstSixThumbnails(benchmark::State& state) {
  inspectorApplication();
  WallpaperFolders& folders = wallpaperFolders();
  const std::vector<fs::path> system = {folders.system};
  const auto items = WallpaperListing::listFrom(folders.downloads, system);
  bench::ScratchModel scratch("thumbnail-bench");
  ThumbnailPool pool(scratch.model->mainHandoff());
  auto owner = std::make_shared<const int>(0);
  for (auto _ : state) {
    int arrived = 0;
    for (std::size_t i = 0; i < 6; ++i) pool.request(items[i].url, owner, [&](auto) { ++arrived; });
    scratch.main.runUntil([&] { return arrived == 6; }, std::chrono::minutes(1));
  }
}
BENCHMARK(BM_FirstSixThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnail6KJPEG(benchmark::State& state) {
  inspectorApplication();
  const bench::ScratchFolder scratch("thumbnail-6k");
  const fs::path& folder = scratch.path();
  const fs::path file = folder / "six-k.jpg";
  QImage picture(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) & 255));
  picture.save(QString::fromStdString(file.string()), "JPG", 90);
  for (auto _ : state) {
    auto thumbnail = ImageThumbnail::decodeFile(file);
    if (!thumbnail) state.SkipWithError("the picture did not decode");
    benchmark::DoNotOptimize(thumbnail);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_Thumbnail6KJPEG)->Unit(benchmark::kMillisecond);

}  // namespace vx::InspectorBenches
