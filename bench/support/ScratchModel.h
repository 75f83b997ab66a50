#pragma once
// An application model for benchmarks: a main queue the benchmark drives, a clock that never moves
// (so no autosave runs unless a benchmark saves itself), settings in memory, every permission
// granted and the user's folders in a scratch folder, removed with the model.

#include <filesystem>
#include <memory>
#include <string_view>

#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/SettingsStore.h"
#include "bench/support/ScratchFolder.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx::bench {

struct ScratchModel {
  ManualMainQueue main;
  ManualClock clock;
  MemorySettingsStore settings;
  ProjectSaver saver;
  ScratchFolder scratch;
  // Empty when it could not be made.
  std::filesystem::path folder;
  std::unique_ptr<AppModel> model;

  explicit ScratchModel(std::string_view stem) : scratch(stem), folder(scratch.path()) {
    AppModelServices s;
    s.mainQueue = &main;
    s.settings = &settings;
    s.clock = &clock;
    s.saver = &saver;
    s.permissionStatus = [](Permission) { return PermissionStatus::granted; };
    s.recordingsDirectory = folder / "Recordings";
    s.stagingDirectory = folder / "Unsaved";
    s.projectsDirectory = folder / "Projects";
    model = std::make_unique<AppModel>(std::move(s));
  }
  ~ScratchModel() {
    model.reset();
    saver.waitUntilIdle();
    main.runPending();
  }
  ScratchModel(const ScratchModel&) = delete;
  ScratchModel& operator=(const ScratchModel&) = delete;
};

}  // namespace vx::bench
