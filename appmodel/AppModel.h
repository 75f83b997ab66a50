#pragma once
// The application's one model object: the capture engine, the record settings, the open project
// with its package and undo history, the editor's selection and playhead, and the progress of every
// long job. Every window, the recorder, the menus and the agent host read its fields and call its
// operations.
//
// Everything here runs on the main thread. Work elsewhere (engine callbacks, listing sources, the
// key read, document writes, jobs) reports back only by queueing a task on the main queue, which
// checks that the model still exists before it touches anything. Operations that wait for such
// work take a completion, called on the main thread once they are done (never when the model has
// gone meanwhile).

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appmodel/EditorSelection.h"
#include "appmodel/JobServices.h"
#include "appmodel/JobThreads.h"
#include "appmodel/MainHandoff.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Notice.h"
#include "appmodel/Observable.h"
#include "appmodel/OpenOffer.h"
#include "appmodel/ProjectTicket.h"
#include "appmodel/RecordSettings.h"
#include "appmodel/RecordingServices.h"
#include "appmodel/Route.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureResult.h"
#include "capture/CaptureSource.h"
#include "capture/CaptureState.h"
#include "capture/CaptureTarget.h"
#include "capture/Permission.h"
#include "capture/RecordingFault.h"
#include "capture/RecoveryStore.h"
#include "core/Director/DirectorReport.h"
#include "core/Director/DirectorSettings.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/ProjectPackageError.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/ZoomKind.h"
#include "core/Util/Date.h"
#include "core/Util/UUID.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

class CameraDirectorJob;
class FaceTrackingJob;
class MainQueue;
class ProjectExport;
class ProjectFiles;
class ProjectReadAhead;
class ProjectSaver;
class RecordingRoad;
class SensitiveScanJob;
class SettingsStore;
class TranscriptionJob;
class VoiceoverJob;

// What the model calls. Pointers must outlive the model; empty members take the system's own.
struct AppModelServices {
  // Required: where every result is handed back to the main thread.
  MainQueue* mainQueue = nullptr;
  // Required: where the record settings persist.
  SettingsStore* settings = nullptr;
  // Times the autosave.
  const Clock* clock = &hostClock();
  // Null: ProjectSaver::shared().
  ProjectSaver* saver = nullptr;
  // The process arguments as the system gave them, executable first, copied before a toolkit
  // removes the options it takes for itself.
  std::vector<std::string> arguments;
  // The engine the model owns; null leaves the model without one (editing only).
  std::unique_ptr<CaptureEngine> capture;
  // The permission states; empty: a PermissionCenter's probes.
  std::function<PermissionStatus(Permission)> permissionStatus;
  // Where `permissionStatus` is empty: the probes' first reading, begun before the model was made
  // (a launch asks them while the toolkit starts), called once; empty: the first reading probes
  // as every later one does. The permissions it leaves out are read by readDeferredPermissions.
  std::function<std::map<Permission, PermissionStatus>()> firstPermissions;
  // The project the launch opens, read ahead of the model (see ProjectReadAhead); the model's
  // first open takes it, where it is the same package. Null: the open reads the package.
  std::shared_ptr<ProjectReadAhead> launchRead;
  // Whether a permission's device is there at all; empty: a PermissionCenter's probe, or every
  // device found where `permissionStatus` is given.
  std::function<bool(Permission)> deviceFound;
  // The recordable sources, or the failure's sentence. Called off the main thread; empty: the
  // session's X display.
  std::function<std::expected<std::vector<CaptureSource>, std::string>()> listSources;
  // The stored speech-service key. Called off the main thread; empty: no key is loaded.
  std::function<std::optional<std::string>()> loadSpeechKey;
  // Folder overrides; absent: RecoveryStore::defaultDirectory(), stagingDirectory() and
  // projectsDirectory().
  std::optional<std::filesystem::path> recordingsDirectory;
  std::optional<std::filesystem::path> stagingDirectory;
  std::optional<std::filesystem::path> projectsDirectory;
  RecordingServices recording;
  // What the long jobs call; empty members take the system's own.
  JobServices jobs;
};

class AppModel {
 public:
  using RecordSettings = vx::RecordSettings;
  using Completion = std::function<void()>;
  using Callback = std::function<void()>;

  static constexpr std::size_t kUndoLimit = 60;
  static constexpr int kPruneAgeDays = 14;
  static constexpr std::string_view kOpenArgument = "--open";
  // Inside the folder of unsaved projects: the packages whose first save is not written yet.
  static constexpr std::string_view kBuildingFolderName = ".building";
  static constexpr std::string_view kUnfinishedExportTitle = "An export did not finish";
  static constexpr std::string_view kUnfinishedExportMessage =
      "Vexmara closed while a video was being exported. The unfinished file was removed and the project "
      "is as it was: export it again.";

  // Creates the model and runs its launch work: the record settings are loaded, the permissions
  // read, the speech-service key read in the background, unfinished recordings listed and old
  // working folders pruned, onboarding decided, the engine's callbacks installed, and "--open"
  // followed by a path opens that project once the creation has returned.
  explicit AppModel(AppModelServices services);
  // Only releases what the model holds; work still out reports to nobody.
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // --- Observable state (declaration order of the design; internal fields are written only by
  // the model's own operations) ---

  Observable<Route> route{Route::recorder};
  Observable<bool> showsOnboarding{false};
  // Compared when a whole map is assigned; refreshPermissions() writes entry by entry, each write
  // telling the observers.
  Observable<std::map<Permission, PermissionStatus>> permissionStatus;
  // Why denied permissions are denied, where the session says more than their status (a Wayland
  // session's input devices); written with the statuses.
  Observable<std::map<Permission, std::string>> permissionReasons;
  // The permissions whose device the probes found none of (no camera), read with the statuses.
  Observable<std::set<Permission>> missingDevices;
  // Run once a recording (or a recovered one) has become the open project, its editor shown.
  Observable<Callback, ObserveRule::always> onProjectReady;
  // Run once a project read from disk has become the open one, its editor shown; the application
  // hides its recorder bar with it, as after a recording.
  Observable<Callback, ObserveRule::always> onProjectOpened;
  Observable<std::optional<DirectorReport>> lastReport;
  Observable<bool> showsReadySheet{false};
  Observable<std::optional<DemoProject>> project;
  Observable<std::optional<ProjectPackage>, ObserveRule::always> package;
  Observable<bool> isUnsaved{false};
  Observable<std::int64_t> exportRequests{0};
  Observable<std::int64_t> playPauseRequests{0};
  Observable<EditorSelection> selection;
  Observable<bool> isDirty{false};
  // Whole-document snapshots, oldest first; changed in place, telling observers every time.
  Observable<std::deque<DemoProject>, ObserveRule::always> undoStack;  // internal
  Observable<std::deque<DemoProject>, ObserveRule::always> redoStack;  // internal
  Observable<int> gestureDepth{0};                                     // internal
  Observable<bool> gestureHasBaseline{false};                          // internal
  Observable<double> playhead{0};
  Observable<bool> isPlaying{false};
  Observable<std::optional<std::string>> errorMessage;
  // The cause behind `errorMessage` where the message is a general sentence (a face analysis that
  // failed says only that no face was found); every new message clears it.
  Observable<std::optional<std::string>> errorDetail;
  Observable<std::optional<Notice>> notice;

  // --- Parts ---

  // The open project's package on disk: opened, saved, kept, discarded, renamed and shared.
  ProjectFiles& projectFiles() { return *projectFiles_; }
  const ProjectFiles& projectFiles() const { return *projectFiles_; }
  // The record settings, the sources, the engine, and recordings started, stopped, built into the
  // open project and recovered.
  RecordingRoad& recordingRoad() { return *recordingRoad_; }
  const RecordingRoad& recordingRoad() const { return *recordingRoad_; }
  // The export of the open project.
  ProjectExport& exporting() { return *exporting_; }
  const ProjectExport& exporting() const { return *exporting_; }
  // The long jobs over the open project (JobContext.h says what they share).
  TranscriptionJob& transcription() { return *transcription_; }
  const TranscriptionJob& transcription() const { return *transcription_; }
  FaceTrackingJob& faceTracking() { return *faceTracking_; }
  const FaceTrackingJob& faceTracking() const { return *faceTracking_; }
  CameraDirectorJob& cameraDirector() { return *cameraDirector_; }
  const CameraDirectorJob& cameraDirector() const { return *cameraDirector_; }
  SensitiveScanJob& sensitiveScan() { return *sensitiveScan_; }
  const SensitiveScanJob& sensitiveScan() const { return *sensitiveScan_; }
  // The speech service's key and voices, and the voiceover spoken with them.
  VoiceoverJob& voiceover() { return *voiceover_; }
  const VoiceoverJob& voiceover() const { return *voiceover_; }

  // --- Constants of the model ---

  // The current state of one permission, read without asking.
  PermissionStatus permissions(Permission permission) const;

  // --- Start-up, permissions, sources ---

  // Reads every permission, in Permission order, into `permissionStatus`; each write notifies.
  void refreshPermissions();
  // Reads, on the background queue, the permissions the first reading left out (a launch leaves out
  // the microphone's, whose probe loads the sound server's libraries), and writes them on the main
  // thread unless a refresh has read them since. The application asks once its first window is
  // drawn; until then `permissionStatus` has no entry for them.
  void readDeferredPermissions();
  // The permissions `permissionStatus` has no entry for yet.
  std::set<Permission> unreadPermissions() const;

  // The argument after the first one equal to `key`, or nothing when the key is missing or last.
  static std::optional<std::string> launchArgument(std::span<const std::string> arguments,
                                                   std::string_view key);
  // The same over the arguments the model was made with.
  std::optional<std::string> launchArgument(std::string_view key) const;
  // The package that `arguments` open ("--open"), made absolute against the working folder.
  static std::optional<std::filesystem::path> launchProject(std::span<const std::string> arguments);
  // The same over the arguments the model was made with.
  std::optional<std::filesystem::path> launchProject() const { return launchProject(services_.arguments); }
  // "Demo " and `now` as local "yyyy-MM-dd 'at' HH.mm.ss".
  static std::string suggestedName(Date now = std::chrono::system_clock::now());

  // --- Folders ---

  // "Vexmara/Unsaved" in the user's data folder (the home folder without one), made on each read;
  // a failure to make it is ignored.
  static std::filesystem::path stagingDirectory();
  // "Vexmara" in the user's videos folder (the home folder without one), made on each read; a
  // failure to make it is ignored.
  static std::filesystem::path projectsDirectory();
  // The folders this model works with (the services' overrides, else the ones above).
  std::filesystem::path stagingFolder() const;
  std::filesystem::path projectsFolder() const;
  std::filesystem::path recordingsFolder() const;

  // --- Edits, undo, redo ---

  // The one way the open project changes: `body` edits a copy, and when the copy differs it
  // becomes the project, with an undo snapshot (one per gesture, at most 60), redo cleared, the
  // project dirty and an autosave scheduled. The label names the change for people; it is kept
  // nowhere.
  void edit(std::string_view label, const std::function<void(DemoProject&)>& body);
  void beginContinuousEdit();
  void endContinuousEdit();
  void undo();
  void redo();

  // --- Editing commands ---

  void addLayoutCue(SceneLayout scene, double at);
  // The new zoom's id; nothing when none was added (also for the automatic kind, which places the
  // automatic zooms instead).
  std::optional<UUID> addZoom(ZoomKind kind, double at);
  // How many automatic zooms were placed; 0 without a project.
  std::int64_t runAutoZoom();
  void addPrivacyRegion(bool blur, double at);
  // Deletes the overlay `id`; ids of anything else are ignored.
  void deleteSelection(const UUID& id);
  // Deletes the selected zoom, redaction track or overlay; whether something was deleted.
  bool deleteSelected();
  // Auto Polish with `settings` as one edit; `lastReport` gets the report either way.
  void runAutoPolish(const DirectorSettings& settings);
  // Caption cues from the transcript's words as one edit; captions on exactly when there are cues.
  void captionsFromTranscript();
  // Sets the pointer smoothing and re-smooths the recorded path on the model's worker queue; the
  // setting and its path land together as one edit: inside the gesture under way when asked (also
  // when it has just ended and nothing came after it, so a drag stays one undo step), otherwise as
  // a step of its own, after any other gesture under way. A newer amount supersedes one not yet
  // applied, an undo or a redo withdraws it, and a path changed meanwhile is smoothed again.
  void setCursorSmoothing(double amount);
  // The smoothing asked for and not applied yet; none when nothing is under way.
  std::optional<double> pendingCursorSmoothing() const;

  // --- Work that outlives a step ---

  // The open project, for work that applies its result later; nothing without one.
  std::optional<ProjectTicket> openProjectTicket() const;
  // Whether the project `ticket` was taken for is still the open one.
  bool isOpen(const ProjectTicket& ticket) const;
  // Runs `task` on the main queue later, unless the model has gone by then. From any thread while
  // the model exists; work that may outlive it takes mainHandoff().
  void onMain(std::function<void()> task) const { mainHandoff()(std::move(task)); }
  MainHandoff mainHandoff() const { return MainHandoff{services_.mainQueue, aliveWeak_}; }

 private:
  // The pointer smoothing under way on the worker queue.
  struct Resmoothing;

  void startResmoothing(const ProjectTicket& ticket, double amount);
  void finishResmoothing(std::uint64_t generation, const ProjectTicket& ticket, double amount,
                         const CowVector<CursorSample>& raw, const CowVector<ClickEvent>& clicks,
                         CowVector<CursorSample> smoothed);
  void withdrawCursorSmoothing();

  // Writes `read` into `permissionStatus` entry by entry, each denied one's reason before.
  void writePermissions(const std::map<Permission, PermissionStatus>& read);

  AppModelServices services_;
  // Expires with the model (first thing the destructor does): tasks queued for the main thread hold
  // it weakly through `aliveWeak_`, which is never written after construction.
  std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
  const std::weak_ptr<const void> aliveWeak_ = alive_;
  JobServices jobServices_;
  // The long jobs' threads: cancelled and joined right after the model stops taking results.
  std::unique_ptr<JobThreads> jobs_ = std::make_unique<JobThreads>();
  std::unique_ptr<ProjectExport> exporting_;
  std::unique_ptr<TranscriptionJob> transcription_;
  std::unique_ptr<FaceTrackingJob> faceTracking_;
  std::unique_ptr<CameraDirectorJob> cameraDirector_;
  std::unique_ptr<SensitiveScanJob> sensitiveScan_;
  std::unique_ptr<VoiceoverJob> voiceover_;
  std::unique_ptr<ProjectFiles> projectFiles_;
  std::unique_ptr<RecordingRoad> recordingRoad_;
  std::shared_ptr<Resmoothing> resmoothing_;
  // Short work off the main thread (listing sources, reading the key). Last, so that it is ended
  // before the rest of the model goes.
  std::unique_ptr<SerialQueue> background_;
};

}  // namespace vx
