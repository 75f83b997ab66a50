// Saving the open project: the autosave 0.7 s after the last change, the save on the serial saver,
// the flush before a project is left, the remembered place, and the way back to the previous save.
#include <memory>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/DebounceTimer.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"

namespace vx {

ProjectFiles::ProjectFiles(AppModel& model, ProjectSaver* saver, const Clock& clock, MainQueue& mainQueue,
                           std::shared_ptr<ProjectReadAhead> launchRead, RecordingServices recording)
    : model_(model),
      saver_(saver),
      launchRead_(std::move(launchRead)),
      recording_(std::move(recording)),
      autosave_(std::make_unique<DebounceTimer>(clock, mainQueue)) {}

ProjectFiles::~ProjectFiles() {
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
}

ProjectSaver& ProjectFiles::saver() const { return saver_ != nullptr ? *saver_ : ProjectSaver::shared(); }

void ProjectFiles::scheduleSave() {
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  TaskHandle task = ModelTask::make();
  saveTask.set(task);
  autosave_->arm(kAutosaveDelay, task->stopToken(), [this, alive = model_.mainHandoff().alive] {
    if (!alive.expired()) save();
  });
}

void ProjectFiles::save(Completion done) {
  if (!model_.document().package.get() || !model_.document().project.get()) {
    if (done) done();
    return;
  }
  const ProjectPackage target = *model_.document().package.get();
  // What the saver is handed, not the copy it stamps on its way to the file: the project is clean
  // once it equals this again.
  auto handed = std::make_shared<const DemoProject>(*model_.document().project.get());
  const ProjectTicket ticket{handed->id, target.url};
  saver().save(target, *handed,
               [this, toMain = model_.mainHandoff(), handed, ticket,
                done = std::move(done)](ProjectSaver::Result result) {
                 toMain([this, handed, ticket, result = std::move(result), done] {
                   if (!result) {
                     model_.messages().errorMessage.set(result.error().message());
                   } else if (model_.document().isOpen(ticket) &&
                              *model_.document().project.get() == *handed) {
                     model_.document().isDirty.set(false);
                   }
                   if (done) done();
                 });
               });
}

void ProjectFiles::flushPendingSave(Completion done) {
  rememberPlace();
  if (!model_.document().isDirty.get()) {
    // A sleeping autosave is left to run.
    if (done) done();
    return;
  }
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  saveTask.set(nullptr);
  autosave_->disarm();
  save(std::move(done));
}

void ProjectFiles::rememberPlace() {
  if (!model_.document().package.get() || !model_.document().project.get()) return;
  model_.document().package->value().saveEditorState(EditorState{model_.document().playhead.get()});
  if (!model_.document().isUnsaved.get() && refreshProjectIcon.get()) refreshProjectIcon.get()();
}

void ProjectFiles::restorePreviousSave() {
  if (!model_.document().package.get()) return;
  auto previous = model_.document().package->value().loadBackup();
  if (!previous) {
    model_.messages().errorMessage.set(previous.error().message());
    return;
  }
  if (!*previous) {
    model_.messages().errorMessage.set(std::string(kNoEarlierSaveMessage));
    return;
  }
  model_.document().edit("Restore Previous Save",
                         [&](DemoProject& document) { document = std::move(**previous); });
}

}  // namespace vx
