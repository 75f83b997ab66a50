// The camera, audio and privacy inspectors with large projects: the camera inspector's update in
// place after an edit with 200 layout cues and 200 camera moves, the privacy inspector's after a
// switch in a Found list of 500 covers over 300 clips and those covers' spans alone, loading a 65-point .cube
// off the main thread, and one gain slider step with its audio refresh request.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "app/Inspectors/AudioInspectorState.h"
#include "app/Inspectors/CameraInspector.h"
#include "app/Inspectors/FileOpenPanel.h"
#include "app/Inspectors/LutImport.h"
#include "app/Inspectors/PrivacyInspector.h"
#include "app/Panels/AutoRedactPanelState.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "bench/support/ScratchModel.h"
#include "bench/support/StillPreview.h"
#include "core/Util/AtomicFile.h"

namespace vx::CameraAudioPrivacyInspectorBenches {

namespace fs = std::filesystem;

QApplication& inspectorApplication() {
  static int argc = 1;
  static char name[] = "CameraAudioPrivacyInspectorBench";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class NoFiles : public FileOpenPanel {
 public:
  std::optional<fs::path> chooseFile(QWidget*, Kind) override { return std::nullopt; }
};

// 300 clips of 4 s each over a 1500 s recording, 200 cues, 200 moves, 500 covers, a microphone.
DemoProject largeProject() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Large";
  p.sourceSize = {1920, 1080};
  p.canvas = {1920, 1080};
  p.cameraAsset = "camera.mov";
  for (int i = 0; i < 300; ++i)
    p.timeline.clips.push_back(VideoClip(UUID::random(), "recording.mov", i * 4.0, i * 5.0, 4, 1, 0, false));
  p.assetDurations = {{"recording.mov", 1500}};
  for (int i = 0; i < 200; ++i) {
    p.layoutCues.push_back(
        LayoutCue(UUID::random(), i * 6.0, i % 2 ? SceneLayout::split : SceneLayout::overlay, i % 3 == 0));
    p.cameraMoves.push_back(CameraMove(UUID::random(), i * 6.0 + 1, CameraPlacement::topLeft));
  }
  for (int i = 0; i < 500; ++i)
    p.redactions.push_back(RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@b•••.com",
                                          fmt::format("h{}", i), "recording.mov", i * 3.0, i * 3.0 + 2, {},
                                          RedactionStyle::mask, true, true));
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone)};
  return p;
}

struct LargeOpen {
  bench::ScratchModel scratch{"inspectors2-bench"};
  bench::StillPreview preview;
  NoFiles files;
  bool opened = false;
  LargeOpen() {
    inspectorApplication();
    const ProjectPackage package{scratch.folder / "Projects" / "Large.recproj"};
    if (!package.createDirectories() || !package.save(largeProject())) return;
    bool done = false;
    scratch.model->projectFiles().openProject(package.url, [&] { done = true; });
    scratch.main.runUntil([&] { return done; }, std::chrono::minutes(5));
    opened = scratch.model->document().project->has_value();
  }
};

void BM_CameraInspectorUpdateWith200CuesAndMoves(benchmark::State& state) {
  LargeOpen large;
  if (!large.opened) return state.SkipWithError("the project did not open");
  CameraInspector inspector(*large.scratch.model, large.preview, large.files);
  inspector.resize(300, 2000);
  bool mirrored = false;
  for (auto _ : state) {
    mirrored = !mirrored;
    large.scratch.model->document().edit("Mirror", [&](DemoProject& p) { p.camera.mirrored = mirrored; });
  }
}
BENCHMARK(BM_CameraInspectorUpdateWith200CuesAndMoves)->Unit(benchmark::kMillisecond);

void BM_FoundListSpansOf500CoversOver300Clips(benchmark::State& state) {
  const std::optional<DemoProject> project = largeProject();
  for (auto _ : state) benchmark::DoNotOptimize(AutoRedactPanelState::rows(project));
}
BENCHMARK(BM_FoundListSpansOf500CoversOver300Clips)->Unit(benchmark::kMillisecond);

void BM_PrivacyInspectorUpdateWith500Covers(benchmark::State& state) {
  LargeOpen large;
  if (!large.opened) return state.SkipWithError("the project did not open");
  PrivacyInspector inspector(*large.scratch.model, large.preview);
  inspector.resize(300, 3000);
  bool enabled = false;
  for (auto _ : state) {
    // One switch in the Found list: every row's span is worked out again and the list rebuilt.
    enabled = !enabled;
    large.scratch.model->document().edit("Cover",
                                         [&](DemoProject& p) { p.redactions[7].isEnabled = enabled; });
  }
}
BENCHMARK(BM_PrivacyInspectorUpdateWith500Covers)->Unit(benchmark::kMillisecond);

void BM_LoadA65PointCubeOffTheMainThread(benchmark::State& state) {
  bench::ScratchModel scratch{"inspectors2-lut"};
  const ProjectPackage package{scratch.folder / "Lut.recproj"};
  (void)package.createDirectories();
  const int size = 65;
  std::string text = fmt::format("LUT_3D_SIZE {}\n", size);
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r)
        text += fmt::format("{:.6f} {:.6f} {:.6f}\n", r / 64.0, g / 64.0, b / 64.0);
  const fs::path file = scratch.folder / "big.cube";
  if (!AtomicFile::write(file, text)) return state.SkipWithError("could not write the table");
  for (auto _ : state) {
    auto stored = LutImport::prepare(package, file);
    if (!stored) return state.SkipWithError(stored.error().c_str());
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(package.assetURL(*stored), ignored);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadA65PointCubeOffTheMainThread)->Unit(benchmark::kMillisecond);

void BM_OneGainSliderStep(benchmark::State& state) {
  LargeOpen large;
  if (!large.opened) return state.SkipWithError("the project did not open");
  AppModel& m = *large.scratch.model;
  m.document().beginContinuousEdit();
  double gain = 0.5;
  for (auto _ : state) {
    gain = gain > 1.4 ? 0.1 : gain + 0.01;
    AudioEdits::setTrack(m.document(), AudioRole::microphone, [gain](AudioTrack& t) { t.gain = gain; });
  }
  m.document().endContinuousEdit();
}
BENCHMARK(BM_OneGainSliderStep)->Unit(benchmark::kMicrosecond);

}  // namespace vx::CameraAudioPrivacyInspectorBenches
