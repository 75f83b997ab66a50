#pragma once
// The open project's package on disk: a package opened as the open project (or what it offers
// instead), the autosave 0.7 s after the last change, the saves on the serial saver, the flush
// before a project is left, the remembered place and the way back to the previous save; and the
// package kept, discarded, renamed and shared. The document itself, its history and its edits are
// the model's; this part writes them only where a package opens or closes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"
#include "appmodel/OpenOffer.h"
#include "appmodel/RecordingServices.h"

namespace vx {

class AppModel;
class Clock;
class DebounceTimer;
class MainQueue;
class ProjectReadAhead;
class ProjectSaver;

class ProjectFiles {
 public:
  using Completion = std::function<void()>;
  using Callback = std::function<void()>;

  static constexpr std::chrono::milliseconds kAutosaveDelay{700};
  static constexpr std::string_view kNoEarlierSaveMessage = "There is no earlier save of this project yet.";

  // `saver` null: ProjectSaver::shared(). `launchRead` is the launch's project read ahead of the
  // model, which the first open takes where it is the same package. `recording` gives the share its
  // archiver and the file manager's reveal.
  ProjectFiles(AppModel& model, ProjectSaver* saver, const Clock& clock, MainQueue& mainQueue,
               std::shared_ptr<ProjectReadAhead> launchRead, RecordingServices recording);
  // Cancels an autosave not begun yet.
  ~ProjectFiles();
  ProjectFiles(const ProjectFiles&) = delete;
  ProjectFiles& operator=(const ProjectFiles&) = delete;

  // Counts the packages opened from disk, one more just before each open's package and document
  // arrive: also an open of the package already shown, or of a copy that holds the same document.
  Observable<std::int64_t> projectOpens{0};
  // What a package that did not open offers instead (its previous version, its recording); the
  // main window asks whether to take it.
  Observable<std::optional<OpenOffer>> openOffer;
  Observable<TaskHandle> saveTask;  // internal
  Observable<Callback, ObserveRule::always> refreshProjectIcon;

  // --- Opening ---

  // Flushes the open project, then makes the package at `url` the open project at its remembered
  // playhead with an empty undo history, and shows the editor. A failure goes to `errorMessage`
  // and leaves everything else as it was, unless the package has something to offer instead
  // (OpenOffer): then that goes to `openOffer`.
  void openProject(const std::filesystem::path& url, Completion done = {});
  // Takes an offer of `openOffer`: the previous version becomes the document again (the damaged
  // one kept beside it as "project.damaged.json") and opens; or a new project is built from the
  // package's recording, opened as after a recording, and the package without a document goes
  // when it lies in the unsaved folder. A failure goes to `errorMessage`.
  void acceptOpenOffer(const OpenOffer& offer, Completion done = {});

  // --- Saving, autosave, the remembered place ---

  // Restarts the autosave: one save 0.7 s after the last call.
  void scheduleSave();
  // Writes the open project through the saver; afterwards `isDirty` clears when the project still
  // equals what was handed to the saver. A failure goes to `errorMessage`.
  void save(Completion done = {});
  // Remembers the place, then saves at once when there are unwritten changes.
  void flushPendingSave(Completion done = {});
  // Writes the playhead into the package's editor state and refreshes the project icon.
  void rememberPlace();
  // Replaces the document by its previous save, as one undoable edit.
  void restorePreviousSave();

  // --- Keep, discard, rename, share ---

  // Moves an unsaved recording into the projects folder; `done` gets whether the package now lies
  // there (or there was nothing to move).
  void keepProject(std::function<void(bool)> done = {});
  // Closes the open project, deleting its package when it is an unsaved recording.
  void discardProject();
  // Renames the project and its package folder, then saves. The project stays dirty until that
  // save has succeeded, so a failed write is tried again by the next flush.
  void rename(std::string_view newName, Completion done = {});
  // Flushes, then writes a zip archive of the package to `destination` and shows it in Files.
  void shareProject(const std::filesystem::path& destination, Completion done = {});

  // The saver every write of a package goes through, in turn.
  ProjectSaver& saver() const;

 private:
  // After the open package moved away from `from`: saves handed to the saver during the move wrote
  // a half package at the old place; it goes once they are done.
  void clearLeftBehind(const std::filesystem::path& from);

  AppModel& model_;
  ProjectSaver* const saver_;
  std::shared_ptr<ProjectReadAhead> launchRead_;
  const RecordingServices recording_;
  std::unique_ptr<DebounceTimer> autosave_;
};

}  // namespace vx
