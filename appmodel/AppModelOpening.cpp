// Opening a project package as the open project.
#include <algorithm>
#include <cmath>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/PathContainment.h"
#include "appmodel/ProjectSaver.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

// The remembered playhead within the timeline.
double placeWithin(double remembered, double duration) {
  if (!std::isfinite(remembered) || remembered < 0) return 0;
  return std::min(remembered, std::max(duration, 0.0));
}

}  // namespace

void AppModel::openProject(const fs::path& url, Completion done) {
  flushPendingSave([this, url, done = std::move(done)] {
    // Read in turn with the saver's writes, since reading may write the document back.
    saver().async([this, toMain = mainHandoff(), url, done] {
      const ProjectPackage opened{url};
      auto loaded = opened.load(saver().workspace());
      const EditorState place = opened.loadEditorState().value_or(EditorState{});
      toMain([this, opened, loaded = std::move(loaded), place, done]() mutable {
        if (!loaded) {
          errorMessage.set(loaded.error().message());
          if (done) done();
          return;
        }
        const double duration = loaded->duration();
        // The playhead first: the editor starts the project where the playhead is as it arrives.
        playhead.set(placeWithin(place.playhead, duration));
        package.set(opened);
        project.set(std::move(*loaded));
        undoStack.mutate([](auto& stack) { stack.clear(); });
        redoStack.mutate([](auto& stack) { stack.clear(); });
        isDirty.set(false);
        isUnsaved.set(!stagingFolder().empty() && PathContainment::isInside(opened.url, stagingFolder()));
        route.set(Route::editor);
        if (done) done();
      });
    });
  });
}

}  // namespace vx
