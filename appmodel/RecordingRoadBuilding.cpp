// Building a recording into a new project, saved once and opened as an unsaved recording.
#include <system_error>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PackagePlacement.h"
#include "appmodel/ProjectBuilder.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/RecordingRoadWork.h"

namespace vx {

void RecordingRoad::buildProject(const CaptureResult& result, DemoMode mode,
                                 std::function<void(std::expected<void, ProjectPackageError>)> done) {
  Work& state = work();
  ProjectBuildRequest request;
  request.result = result;
  request.mode = mode;
  request.aspectLock = recordConfig->aspectLock;
  request.cameraSetup = recordConfig->cameraSetup;
  request.now = std::chrono::system_clock::now();
  request.name = AppModel::suggestedName(request.now);
  // The package is made in a hidden folder and moves in beside the other projects only once its
  // first save is written: a build that was killed leaves no project without its file on the home
  // window, and its recording is still offered for recovery.
  const std::filesystem::path staging = model_.stagingFolder();
  const std::filesystem::path building = staging / std::string(AppModel::kBuildingFolderName);
  std::error_code ignored;
  std::filesystem::create_directories(building, ignored);
  request.stagingFolder = building;
  request.mediaDuration = services_.mediaDuration;
  request.audioLevels = services_.audioLevels;

  using Outcome = std::expected<void, ProjectPackageError>;
  auto finish = [this, done](BuiltProject built) {
    // The project that is open now is written first; nothing of the model changes before this.
    model_.projectFiles().flushPendingSave([this, built = std::move(built), done] {
      model_.document().replace({.package = built.package, .project = built.project, .isUnsaved = true});
      model_.lastReport.set(built.report);
      recoverable.set(offeredRecordings());
      if (done) done(Outcome{});
    });
  };
  // Copies, decoding and Auto Polish run on the worker; the first save on the saver, in turn with
  // every other write.
  state.workQueue.async([request = std::move(request), saver = &model_.projectFiles().saver(),
                         toMain = model_.mainHandoff(), staging, finish = std::move(finish),
                         done = std::move(done)]() mutable {
    auto built = ProjectBuilder::build(request);
    if (!built) {
      toMain([done, error = built.error()] {
        if (done) done(std::unexpected(error));
      });
      return;
    }
    saver->save(built->package, built->project,
                [toMain, built = *built, staging, finish, done](ProjectSaver::Result saved) mutable {
                  if (saved) {
                    auto placed = PackagePlacement::moveInto(built.package.url, staging, built.project.name);
                    if (!placed) {
                      using Kind = ProjectPackageError::Kind;
                      const std::string what = staging.filename().native();
                      saved =
                          std::unexpected(ProjectPackageError(Kind::folderUnavailable, what, placed.error()));
                    } else {
                      built.package = ProjectPackage{*placed};
                    }
                  }
                  toMain([saved, built, finish, done] {
                    if (!saved) {
                      if (done) done(std::unexpected(saved.error()));
                      return;
                    }
                    finish(built);
                  });
                });
  });
}

}  // namespace vx
