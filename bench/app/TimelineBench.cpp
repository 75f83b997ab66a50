// The timeline over the crowded one-hour project: painting the visible area at zoom 1 and 24, the
// real widget repainting the whole hour at zoom 1, building the lane model after a document
// change, the hit test and hover scrub of one pointer move, and one 60 Hz playback tick (the
// playhead strips alone).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/Preview/PreviewController.h"
#include "app/Timeline/HoverScrub.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineContent.h"
#include "app/Timeline/TimelinePainter.h"
#include "app/Timeline/TimelineView.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchModel.h"
#include "core/Project/ProjectPackage.h"
#include "tests/support/ManualPreviewTimers.h"

namespace vx::TimelineBenches {

constexpr double kAreaWidth = 1400;
constexpr QSize kVisible{1400, 340};

QApplication& timelineApplication() {
  static int argc = 1;
  static char name[] = "TimelineBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

const DemoProject& crowded() {
  static const DemoProject project = bench::crowdedHourLongProject();
  return project;
}

LaneModel lanesAt(double zoom) {
  const DemoProject& p = crowded();
  return LaneModels::build(&p, EditorSelection::none(), {}, TimelineGeometry::make(&p, kAreaWidth, zoom), false);
}

// The visible area, half way through the hour, painted into an image of its size.
void BM_TimelinePaintVisibleArea(benchmark::State& state) {
  timelineApplication();
  const double zoom = static_cast<double>(state.range(0));
  const LaneModel lanes = lanesAt(zoom);
  const int left = static_cast<int>(lanes.geometry.x(1800));
  const QRect exposed(left, 0, kVisible.width(), kVisible.height());
  QImage image(kVisible * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.translate(-left, 0);
    TimelinePainter::paint(painter, lanes, {}, exposed, lanes.geometry.x(1801), left);
  }
  state.counters["contentWidth"] = lanes.geometry.contentWidth();
}
BENCHMARK(BM_TimelinePaintVisibleArea)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// The whole lane model, as after every edit of the document.
void BM_TimelineLaneModelBuild(benchmark::State& state) {
  const DemoProject& p = crowded();
  const TimelineGeometry g = TimelineGeometry::make(&p, kAreaWidth, 1);
  std::size_t items = 0;
  for (auto _ : state) {
    const LaneModel lanes = LaneModels::build(&p, EditorSelection::none(), {}, g, false);
    items = 0;
    for (const LaneRow& row : lanes.rows) items += row.items.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_TimelineLaneModelBuild)->Unit(benchmark::kMillisecond);

// One pointer move while hover scrubbing: the hit test and the scrub machine, over every lane.
void BM_TimelineHoverHitTest(benchmark::State& state) {
  const DemoProject& p = crowded();
  const LaneModel lanes = lanesAt(24);
  HoverScrub scrub;
  double x = lanes.geometry.x(1800);
  std::size_t row = 0;
  for (auto _ : state) {
    x += 3;
    row = (row + 1) % lanes.rows.size();
    const auto hit = LaneModels::hitTest(lanes, {}, x, lanes.rows[row].top + 5);
    const ScrubEffect effect = scrub.hover(x, &p, lanes.geometry, 0, false, false);
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(effect);
  }
}
BENCHMARK(BM_TimelineHoverHitTest);

// The real timeline widget in a window over the crowded hour, opened in a model, with a preview
// that draws nothing.
struct ShownTimeline {
  bench::ScratchModel scratch{"timeline-bench"};
  std::optional<ManualPreviewTimers> timers;
  std::unique_ptr<PreviewController> preview;
  std::unique_ptr<QWidget> window;
  TimelineView* timeline = nullptr;

  bool open() {
    timelineApplication();
    const std::filesystem::path url = scratch.folder / "Projects" / "Crowded.recproj";
    const ProjectPackage package{url};
    if (!package.createDirectories() || !package.save(crowded())) return false;
    bool opened = false;
    scratch.model->projectFiles().openProject(url, [&] { opened = true; });
    if (!scratch.main.runUntil([&] { return opened; }, std::chrono::seconds(60))) return false;
    if (!scratch.model->document().project->has_value()) return false;
    timers.emplace(scratch.clock);
    PreviewController::Services services;
    services.clock = &scratch.clock;
    services.timers = &*timers;
    services.mainQueue = &scratch.main;
    services.makesRenderer = false;
    preview = std::make_unique<PreviewController>(std::move(services));
    preview->update(**scratch.model->document().project);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    timeline = new TimelineView(*scratch.model, *preview, window.get());
    layout->addWidget(timeline);
    window->resize(static_cast<int>(kAreaWidth), 420);
    window->show();
    QApplication::processEvents();
    timeline->content()->takePaintedRects();
    return true;
  }
};

double pointsIn(const std::vector<QRect>& rects) {
  double area = 0;
  for (const QRect& rect : rects) area += static_cast<double>(rect.width()) * rect.height();
  return area;
}

// The whole hour in view at zoom 1, the widget's own paint of all of it as after an edit, into an
// image at scale 2. Reports the points painted per repaint.
void BM_TimelineRepaintWholeHour(benchmark::State& state) {
  ShownTimeline shown;
  if (!shown.open()) return state.SkipWithError("the project did not open");
  TimelineContent* content = shown.timeline->content();
  QImage image(content->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  double area = 0;
  for (auto _ : state) {
    content->render(&image);
    area += pointsIn(content->takePaintedRects());
  }
  state.counters["pointsPainted"] = area / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  // The picture, for a person to look at.
  if (const char* shots = std::getenv("VEXMARA_SHOTS_DIR"))
    image.save(QString::fromUtf8(shots) + "/timeline-hour.png");
}
BENCHMARK(BM_TimelineRepaintWholeHour)->Unit(benchmark::kMillisecond);

// One tick of playback in the real widget: the preview's time moves by 1/60 s and the timeline
// repaints the old and the new playhead strip. Reports the points painted per tick.
void BM_TimelinePlaybackTick(benchmark::State& state) {
  ShownTimeline shown;
  if (!shown.open()) return state.SkipWithError("the project did not open");
  double t = 1800;
  double area = 0;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    shown.preview->seek(t);
    QApplication::processEvents();
    area += pointsIn(shown.timeline->content()->takePaintedRects());
    ++ticks;
  }
  state.counters["pointsPainted"] = ticks ? area / static_cast<double>(ticks) : 0;
}
BENCHMARK(BM_TimelinePlaybackTick)->Unit(benchmark::kMicrosecond);

}  // namespace vx::TimelineBenches
