// The home screen with a long library, and the permission poll of the onboarding sheet and the
// switch list.

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Home/HomeView.h"
#include "app/Home/ProjectCard.h"
#include "app/Home/ProjectThumbnail.h"
#include "app/Home/RecentProject.h"
#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/PermissionReadings.h"
#include "bench/support/ScratchModel.h"
#include "capture/PermissionCenter.h"
#include "core/Project/ProjectPackage.h"

namespace vx::HomeBenches {

namespace fs = std::filesystem;

constexpr int kProjects = 500;
constexpr QSize kWindow{1100, 720};

// The widgets need an application object; the benchmarks run on the offscreen platform.
QApplication& application() {
  static int argc = 1;
  static char name[] = "HomeBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A model whose projects folder holds `kProjects` packages, each with a 480 × 300 thumbnail.
struct Library {
  bench::ScratchModel scratch{"home-bench"};

  Library() {
    application();
    QImage thumbnail(480, 300, QImage::Format_RGB32);
    QPainter painter(&thumbnail);
    painter.fillRect(thumbnail.rect(), QColor(40, 60, 90));
    painter.fillRect(QRect(40, 40, 300, 120), QColor(230, 230, 235));
    painter.end();
    const fs::path projects = scratch.folder / "Projects";
    for (int i = 0; i < kProjects; ++i) {
      const fs::path package = projects / ("Demo " + std::to_string(i) + ".recproj");
      fs::create_directories(package);
      thumbnail.save(QString::fromStdString((package / ProjectThumbnail::kFileName).string()), "JPG");
    }
    fs::create_directories(scratch.folder / "Unsaved");
  }
};

Library& library() {
  static Library shared;
  return shared;
}

// Two folder listings and a date per entry.
void BM_HomeScan500(benchmark::State& state) {
  AppModel& model = *library().scratch.model;
  for (auto _ : state) {
    auto listed = RecentProject::scan(model.projectsFolder(), model.stagingFolder());
    benchmark::DoNotOptimize(listed.data());
  }
  state.SetItemsProcessed(state.iterations() * kProjects);
}
BENCHMARK(BM_HomeScan500)->Unit(benchmark::kMicrosecond);

// The scan's floor: the two listings alone.
void BM_HomeScanFloorListing500(benchmark::State& state) {
  AppModel& model = *library().scratch.model;
  for (auto _ : state) {
    int entries = 0;
    for (const fs::path& folder : {model.projectsFolder(), model.stagingFolder()}) {
      DIR* listing = opendir(folder.c_str());
      while (listing && readdir(listing)) ++entries;
      if (listing) closedir(listing);
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetItemsProcessed(state.iterations() * kProjects);
}
BENCHMARK(BM_HomeScanFloorListing500)->Unit(benchmark::kMicrosecond);

// A new home screen, listed, laid out and painted once into `target`.
std::unique_ptr<HomeView> paintedHome(AppModel& model, QImage& target) {
  auto view = std::make_unique<HomeView>(model);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->resize(kWindow);
  view->show();
  QPainter painter(&target);
  view->render(&painter);
  return view;
}

// Made, listed, laid out and painted once at 1100 × 720, thumbnails not yet in.
void BM_HomeFirstPaint500(benchmark::State& state) {
  AppModel& model = *library().scratch.model;
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const auto view = paintedHome(model, target);
    if (view->projects().size() != static_cast<std::size_t>(kProjects))
      state.SkipWithError("the library is not listed");
  }
}
BENCHMARK(BM_HomeFirstPaint500)->Unit(benchmark::kMillisecond);

// From a new screen to every card in the window showing its thumbnail.
void BM_HomeVisibleThumbnails500(benchmark::State& state) {
  AppModel& model = *library().scratch.model;
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const auto view = paintedHome(model, target);
    std::vector<ProjectCard*> asked;
    for (const RecentProject& p : view->projects()) {
      ProjectCard* card = view->card(p.url);
      if (card && card->hasAskedForThumbnail()) asked.push_back(card);
    }
    const auto allIn = [&] {
      for (ProjectCard* card : asked) {
        if (!card->thumbnail()) return false;
      }
      return true;
    };
    while (!allIn()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.counters["cards"] = static_cast<double>(asked.size());
  }
}
BENCHMARK(BM_HomeVisibleThumbnails500)->Unit(benchmark::kMillisecond);

// The thumbnails' floor: decoding and scaling as many of them one after the other on this thread.
void BM_HomeThumbnailFloorDecode(benchmark::State& state) {
  AppModel& model = *library().scratch.model;
  const auto listed = RecentProject::scan(model.projectsFolder(), model.stagingFolder());
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      auto image = ProjectThumbnail::read(listed[static_cast<std::size_t>(i)].url, QSize(96, 60));
      benchmark::DoNotOptimize(image);
    }
  }
}
BENCHMARK(BM_HomeThumbnailFloorDecode)->Arg(40)->Unit(benchmark::kMillisecond);

// One poll tick of the permission views: the model reads every permission through the real probes.
void BM_RefreshPermissionsPerPollTick(benchmark::State& state) {
  ManualMainQueue main;
  MemorySettingsStore settings;
  AppModelServices s;
  s.mainQueue = &main;
  s.settings = &settings;
  const bench::ScratchFolder scratch("permissions-bench");
  const fs::path& folder = scratch.path();
  s.recordingsDirectory = folder / "Recordings";
  s.stagingDirectory = folder / "Unsaved";
  s.projectsDirectory = folder / "Projects";
  AppModel model(std::move(s));
  for (auto _ : state) model.permissionReadings().refreshPermissions();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RefreshPermissionsPerPollTick)->Unit(benchmark::kMillisecond);

// Its floor: the four probes asked directly.
void BM_RefreshPermissionsFloorProbes(benchmark::State& state) {
  const PermissionCenter center;
  for (auto _ : state) {
    for (Permission p : {Permission::screenRecording, Permission::microphone, Permission::camera,
                         Permission::accessibility}) {
      benchmark::DoNotOptimize(center.status(p));
    }
  }
}
BENCHMARK(BM_RefreshPermissionsFloorProbes)->Unit(benchmark::kMillisecond);

}  // namespace vx::HomeBenches
