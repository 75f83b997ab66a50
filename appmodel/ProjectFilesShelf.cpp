// Keeping, discarding, renaming and sharing the open project's package.
#include "appmodel/AppModel.h"
#include "appmodel/FileViewer.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PathContainment.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/ProjectShelf.h"
#include "appmodel/RecordingRoad.h"
#include "core/Util/AsciiText.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

namespace fs = std::filesystem;

void ProjectFiles::clearLeftBehind(const fs::path& from) {
  if (!model_.document().project.get()) return;
  saver().async([from, id = model_.document().project->value().id] {
    (void)ProjectShelf::removeLeftBehindSave(from, id);
  });
}

void ProjectFiles::keepProject(std::function<void(bool)> done) {
  if (!model_.document().isUnsaved.get() || !model_.document().package.get() ||
      !model_.document().project.get()) {
    if (done) done(true);
    return;
  }
  // A failed save shows its error but does not stop the keep.
  save([this, done = std::move(done)] {
    if (!model_.document().isUnsaved.get() || !model_.document().package.get() ||
        !model_.document().project.get()) {
      if (done) done(true);
      return;
    }
    const fs::path from = model_.document().package->value().url;
    const DemoProject written = model_.document().project->value();
    // The move runs in turn with the writes, so no save writes into the package while it moves; a
    // move across file systems copies, off the main thread.
    saver().async([this, from, written, to = model_.projectsFolder(),
                   name = model_.document().project->value().name, toMain = model_.mainHandoff(), done] {
      auto kept = ProjectShelf::keep(from, to, name);
      toMain([this, from, written, kept = std::move(kept), done] {
        if (!kept) {
          model_.messages().errorMessage.set(kept.error().message());
          if (done) done(false);
          return;
        }
        if (model_.document().package.get() && model_.document().package->value().url == from) {
          model_.document().package.set(ProjectPackage{*kept});
          model_.document().isUnsaved.set(false);
          clearLeftBehind(from);
          // Edits made during the move were written at the old place, if at all.
          if (model_.document().project.get() && model_.document().project->value() != written) save();
        }
        if (done) done(true);
      });
    });
  });
}

void ProjectFiles::discardProject() {
  if (!model_.document().package.get()) return;
  const fs::path url = model_.document().package->value().url;
  const bool deletes =
      model_.document().isUnsaved.get() && PathContainment::isInside(url, model_.stagingFolder());
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  saveTask.set(nullptr);
  model_.document().close();
  // After every write handed over before: a save under way finishes first, and none can follow for
  // a project that is closed, so nothing recreates half a package.
  if (deletes)
    saver().async([url, staging = model_.stagingFolder()] { (void)ProjectShelf::discard(url, staging); });
}

void ProjectFiles::rename(std::string_view newName, Completion done) {
  const std::string name(AsciiText::trimmed(newName));
  if (!model_.document().project.get() || !model_.document().package.get() || name.empty() ||
      name == model_.document().project->value().name) {
    if (done) done();
    return;
  }
  model_.document().project.modify([&](std::optional<DemoProject>& open) { open->name = name; });
  // Not an edit (no undo step), but written: dirty until the save below has succeeded.
  model_.document().isDirty.set(true);
  const fs::path from = model_.document().package->value().url;
  saver().async([this, from, name, toMain = model_.mainHandoff(), done = std::move(done)] {
    auto moved = ProjectShelf::rename(from, name);
    toMain([this, from, moved = std::move(moved), done] {
      if (!moved) {
        model_.messages().errorMessage.set(moved.error().message());
      } else if (*moved && model_.document().package.get() &&
                 model_.document().package->value().url == from) {
        model_.document().package.set(ProjectPackage{**moved});
        clearLeftBehind(from);
      }
      save(done);
    });
  });
}

void ProjectFiles::shareProject(const fs::path& destination, Completion done) {
  flushPendingSave([this, destination, done = std::move(done)] {
    if (!model_.document().package.get()) {
      if (done) done();
      return;
    }
    // Written in turn with the saves, so the archive never catches a document half written.
    saver().async([this, shared = model_.document().package->value(), destination,
                   archiver = recording_.archiver, reveal = recording_.revealInFiles,
                   toMain = model_.mainHandoff(), done] {
      auto archived = ProjectShelf::share(shared, destination, archiver);
      toMain([this, archived = std::move(archived), destination, reveal, done] {
        if (!archived) {
          model_.messages().errorMessage.set(archived.error().message());
        } else if (reveal) {
          reveal(destination);
        } else {
          model_.recordingRoad().workQueue().async([destination] { (void)FileViewer::reveal(destination); });
        }
        if (done) done();
      });
    });
  });
}

}  // namespace vx
