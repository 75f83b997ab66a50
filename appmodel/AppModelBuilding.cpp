// Building a recording into a new project, saved once and opened as an unsaved recording.
#include "appmodel/AppModel.h"

#include "appmodel/AppModelRecordingState.h"
#include "appmodel/ProjectBuilder.h"
#include "appmodel/ProjectSaver.h"

namespace vx {

void AppModel::buildProject(const CaptureResult& result, DemoMode mode,
                            std::function<void(std::expected<void, ProjectPackageError>)> done) {
  Recording& state = Recording::of(*this);
  ProjectBuildRequest request;
  request.result = result;
  request.mode = mode;
  request.aspectLock = recordConfig->aspectLock;
  request.cameraSetup = recordConfig->cameraSetup;
  request.now = std::chrono::system_clock::now();
  request.name = suggestedName(request.now);
  request.stagingFolder = stagingFolder();
  request.mediaDuration = services_.recording.mediaDuration;
  request.audioLevels = services_.recording.audioLevels;

  using Outcome = std::expected<void, ProjectPackageError>;
  auto finish = [this, done](BuiltProject built) {
    // The project that is open now is written first; nothing of the model changes before this.
    flushPendingSave([this, built = std::move(built), done] {
      // The playhead first: the editor starts the new project where the playhead is as it arrives.
      playhead.set(0);
      package.set(built.package);
      project.set(built.project);
      lastReport.set(built.report);
      // A selection names items of the project it was made in.
      selection.set(EditorSelection::none());
      undoStack.mutate([](auto& stack) { stack.clear(); });
      redoStack.mutate([](auto& stack) { stack.clear(); });
      isDirty.set(false);
      isUnsaved.set(true);
      recoverable.set(Recording::offeredRecordings(*this));
      if (done) done(Outcome{});
    });
  };
  // Copies, decoding and Auto Polish run on the worker; the first save on the saver, in turn with
  // every other write.
  state.workQueue.async([request = std::move(request), saver = &saver(), toMain = mainHandoff(),
                         finish = std::move(finish), done = std::move(done)]() mutable {
    auto built = ProjectBuilder::build(request);
    if (!built) {
      toMain([done, error = built.error()] {
        if (done) done(std::unexpected(error));
      });
      return;
    }
    saver->save(built->package, built->project,
                [toMain, built = *built, finish, done](ProjectSaver::Result saved) {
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
