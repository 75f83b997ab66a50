// The model's start-up with 200 recording working folders present: the recovery scan that lists
// the unfinished ones and the pruning of old ones, beside the scan on its own in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SettingsStore.h"
#include "capture/RecoveryStore.h"
#include "capture/SegmentWriter.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 200;

// Half the folders are unfinished (marker, manifest, two segments and a checkpoint), half finished
// recordings waiting to be cleaned up.
class WorkingFolders {
 public:
  WorkingFolders() {
    std::string pattern = (fs::temp_directory_path() / "vexmara-bench-recordings-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const std::string segment(4096, 's');
    for (int i = 0; i < kFolders; ++i) {
      const fs::path folder = root_ / ("recording-" + std::to_string(i));
      fs::create_directories(folder);
      const UUID id = UUID::random();
      SegmentWriter::Manifest manifest{id, std::chrono::system_clock::now(), 1920, 1080, 60, {}, false};
      for (int s = 0; s < 2; ++s) {
        const std::string name = SegmentWriter::segmentFileName(s);
        manifest.segments.push_back({s, name, 30.0 * s, 30});
        std::ofstream(folder / name, std::ios::binary) << segment;
      }
      std::ofstream(folder / SegmentWriter::kManifestFileName) << manifest.toJSON();
      std::ofstream(folder / RecoveryStore::kMetadataFileName) << "{\"duration\":60}";
      if (i % 2 == 0) (void)RecoveryStore::markInProgress(folder, id, DemoMode::desktopApp);
    }
  }
  ~WorkingFolders() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const WorkingFolders& folders() {
  static const WorkingFolders made;
  return made;
}

void BM_StartupWith200WorkingFolders(benchmark::State& state) {
  const fs::path& recordings = folders().root();
  for (auto _ : state) {
    ManualMainQueue mainQueue;
    MemorySettingsStore settings;
    AppModelServices services;
    services.mainQueue = &mainQueue;
    services.settings = &settings;
    services.recordingsDirectory = recordings;
    services.permissionStatus = [](Permission) { return PermissionStatus::granted; };
    AppModel model(std::move(services));
    benchmark::DoNotOptimize(model.recordingRoad().recoverable.get().size());
  }
  state.counters["offered"] = static_cast<double>(RecoveryStore::findRecoverable(recordings).size());
}
BENCHMARK(BM_StartupWith200WorkingFolders)->Unit(benchmark::kMillisecond);

// The scan alone, for comparison.
void BM_RecoveryScanOf200WorkingFolders(benchmark::State& state) {
  const fs::path& recordings = folders().root();
  for (auto _ : state) benchmark::DoNotOptimize(RecoveryStore::findRecoverable(recordings));
}
BENCHMARK(BM_RecoveryScanOf200WorkingFolders)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
