// Keeping, discarding, renaming and sharing the open project's package.
#include "appmodel/AppModel.h"

#include "appmodel/FileViewer.h"
#include "appmodel/PathContainment.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/ProjectShelf.h"
#include "appmodel/RecordingRoad.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

namespace fs = std::filesystem;

void AppModel::clearLeftBehind(const fs::path& from) {
  if (!project.get()) return;
  saver().async([from, id = project->value().id] { (void)ProjectShelf::removeLeftBehindSave(from, id); });
}

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

void AppModel::keepProject(std::function<void(bool)> done) {
  if (!isUnsaved.get() || !package.get() || !project.get()) {
    if (done) done(true);
    return;
  }
  // A failed save shows its error but does not stop the keep.
  save([this, done = std::move(done)] {
    if (!isUnsaved.get() || !package.get() || !project.get()) {
      if (done) done(true);
      return;
    }
    const fs::path from = package->value().url;
    const DemoProject written = project->value();
    // The move runs in turn with the writes, so no save writes into the package while it moves; a
    // move across file systems copies, off the main thread.
    saver().async([this, from, written, to = projectsFolder(), name = project->value().name,
                   toMain = mainHandoff(), done] {
      auto kept = ProjectShelf::keep(from, to, name);
      toMain([this, from, written, kept = std::move(kept), done] {
        if (!kept) {
          errorMessage.set(kept.error().message());
          if (done) done(false);
          return;
        }
        if (package.get() && package->value().url == from) {
          package.set(ProjectPackage{*kept});
          isUnsaved.set(false);
          clearLeftBehind(from);
          // Edits made during the move were written at the old place, if at all.
          if (project.get() && project->value() != written) save();
        }
        if (done) done(true);
      });
    });
  });
}

void AppModel::discardProject() {
  if (!package.get()) return;
  const fs::path url = package->value().url;
  const bool deletes = isUnsaved.get() && PathContainment::isInside(url, stagingFolder());
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  saveTask.set(nullptr);
  project.set(std::nullopt);
  package.set(std::nullopt);
  isUnsaved.set(false);
  isDirty.set(false);
  selection.set(EditorSelection::none());
  undoStack.mutate([](auto& stack) { stack.clear(); });
  redoStack.mutate([](auto& stack) { stack.clear(); });
  playhead.set(0);
  // After every write handed over before: a save under way finishes first, and none can follow for
  // a project that is closed, so nothing recreates half a package.
  if (deletes) saver().async([url, staging = stagingFolder()] { (void)ProjectShelf::discard(url, staging); });
}

void AppModel::rename(std::string_view newName, Completion done) {
  const std::string name(trimmed(newName));
  if (!project.get() || !package.get() || name.empty() || name == project->value().name) {
    if (done) done();
    return;
  }
  project.modify([&](std::optional<DemoProject>& open) { open->name = name; });
  // Not an edit (no undo step), but written: dirty until the save below has succeeded.
  isDirty.set(true);
  const fs::path from = package->value().url;
  saver().async([this, from, name, toMain = mainHandoff(), done = std::move(done)] {
    auto moved = ProjectShelf::rename(from, name);
    toMain([this, from, moved = std::move(moved), done] {
      if (!moved) {
        errorMessage.set(moved.error().message());
      } else if (*moved && package.get() && package->value().url == from) {
        package.set(ProjectPackage{**moved});
        clearLeftBehind(from);
      }
      save(done);
    });
  });
}

void AppModel::shareProject(const fs::path& destination, Completion done) {
  flushPendingSave([this, destination, done = std::move(done)] {
    if (!package.get()) {
      if (done) done();
      return;
    }
    // Written in turn with the saves, so the archive never catches a document half written.
    saver().async([this, shared = package->value(), destination, archiver = services_.recording.archiver,
                   reveal = services_.recording.revealInFiles, toMain = mainHandoff(), done] {
      auto archived = ProjectShelf::share(shared, destination, archiver);
      toMain([this, archived = std::move(archived), destination, reveal, done] {
        if (!archived) {
          errorMessage.set(archived.error().message());
        } else if (reveal) {
          reveal(destination);
        } else {
          recordingRoad().workQueue().async([destination] { (void)FileViewer::reveal(destination); });
        }
        if (done) done();
      });
    });
  });
}

}  // namespace vx
