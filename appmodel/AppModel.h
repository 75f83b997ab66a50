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

#include "appmodel/CameraDirection.h"
#include "appmodel/EditorSelection.h"
#include "appmodel/JobServices.h"
#include "appmodel/JobThreads.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Notice.h"
#include "appmodel/Observable.h"
#include "appmodel/OpenOffer.h"
#include "appmodel/ProjectTicket.h"
#include "appmodel/RecordSettings.h"
#include "appmodel/RecordingServices.h"
#include "appmodel/Route.h"
#include "appmodel/VoiceListing.h"
#include "appmodel/VoiceoverOutcome.h"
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
#include "render/Export/ExportProgress.h"
#include "voice/Service/ElevenVoice.h"
#include "voice/Voiceover/VoiceoverStudio.h"

namespace vx {

class DebounceTimer;
class MainQueue;
class ProjectReadAhead;
class ProjectSaver;
class SettingsStore;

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

// Queues work for the main thread from any thread; the work runs only while its model exists. A
// copy may outlive the model, so threads that might finish after it hold one of these.
struct MainHandoff {
  MainQueue* queue = nullptr;
  std::weak_ptr<const void> alive;

  void operator()(std::function<void()> task) const;
};

class AppModel {
 public:
  using RecordSettings = vx::RecordSettings;
  using Completion = std::function<void()>;
  using Callback = std::function<void()>;
  using ScreenSettling = std::function<bool()>;

  static constexpr std::size_t kUndoLimit = 60;
  static constexpr std::chrono::milliseconds kAutosaveDelay{700};
  static constexpr int kPruneAgeDays = 14;
  static constexpr std::string_view kOpenArgument = "--open";
  static constexpr std::string_view kNoEarlierSaveMessage = "There is no earlier save of this project yet.";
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
  Observable<std::vector<CaptureSource>> sources;
  Observable<std::optional<std::string>> selectedSourceID;
  Observable<CaptureState> captureState{CaptureState::idle()};
  // A start is past its countdown (or had none) and starts its parts: the recorder shows the
  // recording's controls from here on. Cleared when the start has ended, either way.
  Observable<bool> countdownOver{false};
  Observable<std::optional<std::string>> recordingStartedBy;
  Observable<double> recordingDuration{0};
  // What failed the running (or the last) recording as it happened, in order; emptied when the next
  // one starts. A fault that ends the recording stops it (stopRecording), keeping what was written.
  Observable<std::vector<RecordingFault>> recordingFaults;
  // Every assignment also writes the settings to the settings store, even an equal one.
  Observable<RecordSettings> recordConfig;
  Observable<bool> isLoadingSources{false};
  Observable<TaskHandle> startTask;  // internal
  Observable<Callback, ObserveRule::always> onProjectReady;
  // Run once a project read from disk has become the open one, its editor shown; the application
  // hides its recorder bar with it, as after a recording.
  Observable<Callback, ObserveRule::always> onProjectOpened;
  // Run on the main thread once a recording's countdown is over, before its first frame: puts the
  // application's own windows as they stand while recording, returning once the display has taken
  // that, and says whether it changed anything. The first frame shows the screen as it was since.
  Observable<ScreenSettling, ObserveRule::always> settleScreenForRecording;
  Observable<std::optional<DirectorReport>> lastReport;
  Observable<bool> showsReadySheet{false};
  Observable<std::optional<DemoProject>> project;
  Observable<std::optional<ProjectPackage>, ObserveRule::always> package;
  // Counts the packages opened from disk, one more just before each open's package and document
  // arrive: also an open of the package already shown, or of a copy that holds the same document.
  Observable<std::int64_t> projectOpens{0};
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
  Observable<std::optional<double>> transcriptionProgress;
  Observable<TaskHandle> transcriptionTask;  // internal
  Observable<std::optional<double>> faceAnalysisProgress;
  Observable<TaskHandle> faceTask;  // internal
  Observable<std::optional<std::string>> cameraDirectorStage;
  Observable<std::optional<double>> cameraDirectorProgress;
  Observable<TaskHandle> cameraDirectorTask;
  Observable<std::optional<CameraDirection>> lastCameraDirection;
  Observable<std::optional<double>> redactionProgress;
  Observable<TaskHandle> redactionTask;
  Observable<std::optional<ExportProgress>, ObserveRule::always> exportProgress;
  Observable<std::optional<std::filesystem::path>> exportedURL;
  Observable<bool> isExporting{false};
  // The settings of the export under way, else of the one that wrote `exportedURL`.
  Observable<std::optional<ExportSettings>> exportSettings;
  Observable<TaskHandle> exportTask;
  // The last export was stopped with `cancelExport`; cleared when another starts.
  Observable<bool> exportCancelled{false};
  Observable<std::optional<std::string>> elevenLabsKey;
  Observable<std::vector<ElevenVoice>> voices;
  Observable<std::optional<VoiceoverStudio::Progress>, ObserveRule::always> voiceoverProgress;
  Observable<TaskHandle> voiceoverTask;  // internal
  Observable<std::vector<RecoveryStore::Recoverable>, ObserveRule::always> recoverable;
  Observable<std::optional<std::string>> errorMessage;
  // The cause behind `errorMessage` where the message is a general sentence (a face analysis that
  // failed says only that no face was found); every new message clears it.
  Observable<std::optional<std::string>> errorDetail;
  Observable<std::optional<Notice>> notice;
  // What a package that did not open offers instead (its previous version, its recording); the
  // main window asks whether to take it.
  Observable<std::optional<OpenOffer>> openOffer;
  Observable<TaskHandle> saveTask;  // internal
  Observable<Callback, ObserveRule::always> refreshProjectIcon;

  // --- Constants of the model ---

  // The engine; null when the model was made without one.
  CaptureEngine* capture() const { return capture_.get(); }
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
  // Reads the stored speech-service key on the background queue into `elevenLabsKey`, unless a key
  // was set meanwhile. The application asks once its first window is drawn: the keyring's library
  // and its bus would otherwise run beside the launch.
  void loadSpeechKey();
  // Lists the recordable sources off the main thread, unless screen recording is not granted;
  // keeps the selected source when it is still listed, else selects the first. A failure goes to
  // `errorMessage`. `done` runs when the listing has been applied (at once when nothing is listed).
  void loadSources(Completion done = {});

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

  // --- Recording flow ---

  // Starts at most one recording: nothing while the engine is not idle or a start is in flight.
  void beginRecording(const CaptureTarget& target);
  // Starts the engine with the configuration of the record settings; a failure other than a
  // cancellation goes to `errorMessage`. `done` runs once the engine has started or failed.
  void startRecording(const CaptureTarget& target, Completion done = {});
  // Stops the engine, builds the recording into the open project and brings the editor forward.
  void stopRecording(Completion done = {});
  // Runs `done` once a stop under way, with the building and saving of its project, has finished;
  // at once when no stop is under way. A quit waits on it so that a saved recording is not also
  // left behind for recovery.
  void afterStop(Completion done);
  // The configuration a recording of `target` starts with, from `recordConfig` held to its ranges
  // (RecordSettings::clampedForCapture) and the permissions.
  CaptureConfiguration captureConfiguration(const CaptureTarget& target) const;

  // --- Project building ---

  // Makes a package in the unsaved-projects folder from `result`, polishes and saves it, and opens
  // it as an unsaved recording; `done` gets the first failing step's error, the previous project
  // left untouched.
  void buildProject(const CaptureResult& result, DemoMode mode,
                    std::function<void(std::expected<void, ProjectPackageError>)> done);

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

  // --- Long jobs ---
  //
  // Each runs its service off the main thread and returns at once (or, for export and voiceover,
  // calls `done` when it has ended). None starts while its own task field is set or without an open
  // project with a package. Progress reaches the fields through the main queue, at most one
  // delivery waiting at a time. A result is applied as one edit, and only to the project the job
  // started for: after a switch or a close it is dropped without a message. A cancelled job
  // changes and reports nothing.

  // Turns face tracking on; the first time, reads the camera recording's faces in the background.
  // When none is found (or the analysis failed, its reason in `errorDetail`) tracking goes off again.
  void enableFaceTracking();

  // Lets the camera director place the camera: the missing analyses (transcript, faces with head
  // pose, screen changes) and the optional beat labels, then the automatic layout cues, as one
  // edit. Cancelled through `cameraDirectorTask`.
  void directCamera();
  // The asset of the first clip of the first microphone track; nothing without one.
  std::optional<std::string> transcribableAsset() const;

  // Scans the recording for sensitive text and merges the automatic covers. Cancelled through
  // `redactionTask`.
  void scanForSensitiveInfo();
  // The notices around the keyring's first use by the scan: why it is asked, shown before the key
  // is stored (the keyring may then ask for a password), and where a refused key went.
  static Notice keyringReason();
  static Notice keyInFile(const std::filesystem::path& file);

  // How a transcription ended: the number of words put into the transcript (0: no speech was
  // found), or the sentence shown in `errorMessage` (empty when there was none to show: another
  // transcription under way, nothing to transcribe, cancelled, or the project closed meanwhile).
  using TranscriptionDone = std::function<void(std::expected<std::size_t, std::string>)>;
  // Transcribes the microphone audio into the project's transcript, replacing it whole, in
  // `locale` (the user's when none); `done`, when given, is told once how it ended.
  void transcribe(std::optional<std::string> locale = std::nullopt, TranscriptionDone done = {});
  // Writes the caption cues as a SubRip file at `destination`, atomically, shifted by the intro
  // card; a failure goes to `errorMessage`.
  void exportSubtitles(const std::filesystem::path& destination);

  // Writes the open project with `settings` to `destination`; the project itself is not changed.
  // A second export while one runs is refused. `done` runs when the export has ended.
  void export_(const ExportSettings& settings, const std::filesystem::path& destination,
               Completion done = {});
  // Stops the export under way: its unfinished file is removed and nothing reaches `destination`.
  void cancelExport();

  // Replaces `voices` by the account's voices; on a failure, by the built-in ones.
  void loadVoices(Completion done = {});
  // The same, telling `done` how the listing ended.
  void loadVoices(std::function<void(VoiceListing)> done);
  // Speaks the plan's pending lines into the package and puts the plan, its clips and (when asked)
  // its captions into the project as one edit. A second generation while one runs is refused.
  // `done` is told whether the plan was applied, dropped or failed (its reason in `errorMessage`).
  void generateVoiceover(const VoiceoverPlan& plan, bool captions,
                         std::function<void(VoiceoverOutcome)> done = {});

  // --- Recovery ---

  // Joins an unfinished recording and builds it into a project as after a normal stop.
  void recover(const RecoveryStore::Recoverable& recording, Completion done = {});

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
  // State of the recording half, made by its operations when they first need it.
  struct Recording;
  // The pointer smoothing under way on the worker queue.
  struct Resmoothing;

  void startResmoothing(const ProjectTicket& ticket, double amount);
  void finishResmoothing(std::uint64_t generation, const ProjectTicket& ticket, double amount,
                         const CowVector<CursorSample>& raw, const CowVector<ClickEvent>& clicks,
                         CowVector<CursorSample> smoothed);
  void withdrawCursorSmoothing();

  void installEngineCallbacks();
  ProjectSaver& saver() const;
  // The permissions `permissionStatus` has no entry for yet.
  std::set<Permission> unreadPermissions() const;
  // Writes `read` into `permissionStatus` entry by entry, each denied one's reason before.
  void writePermissions(const std::map<Permission, PermissionStatus>& read);

  AppModelServices services_;
  // Expires with the model (first thing the destructor does): tasks queued for the main thread hold
  // it weakly through `aliveWeak_`, which is never written after construction.
  std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
  const std::weak_ptr<const void> aliveWeak_ = alive_;
  std::unique_ptr<CaptureEngine> capture_;
  JobServices jobServices_;
  // The long jobs' threads: cancelled and joined right after the model stops taking results.
  std::unique_ptr<JobThreads> jobs_ = std::make_unique<JobThreads>();
  std::unique_ptr<DebounceTimer> autosave_;
  std::shared_ptr<Recording> recording_;
  std::shared_ptr<Resmoothing> resmoothing_;
  // Waits for the answer to the keyring's reason while a scan's key is first stored.
  Subscription keyringReasonWatch_;
  // Short work off the main thread (listing sources, reading the key). Last, so that it is ended
  // before the rest of the model goes.
  std::unique_ptr<SerialQueue> background_;
};

}  // namespace vx
