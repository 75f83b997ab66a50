// Saving the open project: the autosave 0.7 s after the last change, the save on the serial saver,
// the flush before a project is left, the remembered place, and the way back to the previous save.
#include <memory>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/DebounceTimer.h"
#include "appmodel/ProjectSaver.h"

namespace vx {

void AppModel::scheduleSave() {
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  TaskHandle task = ModelTask::make();
  saveTask.set(task);
  autosave_->arm(kAutosaveDelay, task->stopToken(), [this, alive = aliveWeak_] {
    if (!alive.expired()) save();
  });
}

void AppModel::save(Completion done) {
  if (!package.get() || !project.get()) {
    if (done) done();
    return;
  }
  const ProjectPackage target = *package.get();
  // What the saver is handed, not the copy it stamps on its way to the file: the project is clean
  // once it equals this again.
  auto handed = std::make_shared<const DemoProject>(*project.get());
  const ProjectTicket ticket{handed->id, target.url};
  saver().save(
      target, *handed,
      [this, toMain = mainHandoff(), handed, ticket, done = std::move(done)](ProjectSaver::Result result) {
        toMain([this, handed, ticket, result = std::move(result), done] {
          if (!result) {
            errorMessage.set(result.error().message());
          } else if (isOpen(ticket) && *project.get() == *handed) {
            isDirty.set(false);
          }
          if (done) done();
        });
      });
}

void AppModel::flushPendingSave(Completion done) {
  rememberPlace();
  if (!isDirty.get()) {
    // A sleeping autosave is left to run.
    if (done) done();
    return;
  }
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  saveTask.set(nullptr);
  autosave_->disarm();
  save(std::move(done));
}

void AppModel::rememberPlace() {
  if (!package.get() || !project.get()) return;
  package->value().saveEditorState(EditorState{playhead.get()});
  if (!isUnsaved.get() && refreshProjectIcon.get()) refreshProjectIcon.get()();
}

void AppModel::restorePreviousSave() {
  if (!package.get()) return;
  auto previous = package->value().loadBackup();
  if (!previous) {
    errorMessage.set(previous.error().message());
    return;
  }
  if (!*previous) {
    errorMessage.set(std::string(kNoEarlierSaveMessage));
    return;
  }
  edit("Restore Previous Save", [&](DemoProject& document) { document = std::move(**previous); });
}

}  // namespace vx
