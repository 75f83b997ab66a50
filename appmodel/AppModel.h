#pragma once
// The application's one model object: the route between its windows and the editing commands
// several places share; and the parts it holds, each in a header of its own (the open document,
// the messages for the person, the permissions' readings, the recording road, the open project's
// files, the export, the long jobs). Every window, the recorder, the menus and the agent host read its
// fields and call its operations.
//
// Everything here runs on the main thread. Work elsewhere (engine callbacks, listing sources, the
// key read, document writes, jobs) reports back only by queueing a task on the main queue, which
// checks that the model still exists before it touches anything. Operations that wait for such
// work take a completion, called on the main thread once they are done (never when the model has
// gone meanwhile).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "appmodel/MainHandoff.h"
#include "appmodel/Observable.h"
#include "appmodel/ProjectTicket.h"
#include "appmodel/Route.h"
#include "core/Director/DirectorReport.h"
#include "core/Project/DemoProject.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/ZoomKind.h"
#include "core/Util/Date.h"
#include "core/Util/UUID.h"

namespace vx {

// Its parts, each in a header of its own: include the one you use.
class CameraDirectorJob;
class FaceTrackingJob;
class Messages;
class OpenDocument;
class PermissionReadings;
class ProjectExport;
class ProjectFiles;
class RecordingRoad;
class SensitiveScanJob;
class TranscriptionJob;
class VoiceoverJob;

class JobThreads;
class SerialQueue;
struct AppModelServices;
struct DirectorSettings;
struct RecordSettings;

class AppModel {
 public:
  using RecordSettings = vx::RecordSettings;
  using Completion = std::function<void()>;
  using Callback = std::function<void()>;

  static constexpr int kPruneAgeDays = 14;
  static constexpr std::string_view kOpenArgument = "--open";
  // Inside the folder of unsaved projects: the packages whose first save is not written yet.
  static constexpr std::string_view kBuildingFolderName = ".building";
  static constexpr std::string_view kRecordingsFolderRefusedTitle = "The recordings folder can't be used";
  // The notice of a disk with no room left, and the room below which a disk counts as full.
  static constexpr std::string_view kDiskFullTitle = "Disk full";
  static constexpr std::uintmax_t kLeastFreeBytes = std::uintmax_t{1} << 20;
  static constexpr std::string_view kUnfinishedExportTitle = "An export did not finish";
  static constexpr std::string_view kUnfinishedExportMessage =
      "Vexmara closed while a video was being exported. The unfinished file was removed and the project "
      "is as it was: export it again.";

  // Creates the model (AppModelServices.h) and runs its launch work: the record settings are loaded, the
  // permissions read, the speech-service key read in the background, unfinished recordings listed and old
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
  // Run once a recording (or a recovered one) has become the open project, its editor shown.
  Observable<Callback, ObserveRule::always> onProjectReady;
  // Run once a project read from disk has become the open one, its editor shown; the application
  // hides its recorder bar with it, as after a recording.
  Observable<Callback, ObserveRule::always> onProjectOpened;
  Observable<std::optional<DirectorReport>> lastReport;
  Observable<bool> showsReadySheet{false};
  Observable<std::int64_t> exportRequests{0};
  Observable<std::int64_t> playPauseRequests{0};

  // --- Parts ---

  // The open project with its package, the editor's selection and playhead, its edits and its undo
  // history.
  OpenDocument& document() { return *document_; }
  const OpenDocument& document() const { return *document_; }
  // The error message, its cause and the notices for the person.
  Messages& messages() { return *messages_; }
  const Messages& messages() const { return *messages_; }
  // The permissions' statuses, reasons and missing devices as last read, and reading them again.
  PermissionReadings& permissionReadings() { return *permissions_; }
  const PermissionReadings& permissionReadings() const { return *permissions_; }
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

  // --- Start-up ---

  // The argument after the first one equal to `key`, or nothing when the key is missing or last.
  static std::optional<std::string> launchArgument(std::span<const std::string> arguments,
                                                   std::string_view key);
  // The same over the arguments the model was made with.
  std::optional<std::string> launchArgument(std::string_view key) const;
  // The package that `arguments` open ("--open"), made absolute against the working folder.
  static std::optional<std::filesystem::path> launchProject(std::span<const std::string> arguments);
  // The same over the arguments the model was made with.
  std::optional<std::filesystem::path> launchProject() const;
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

  // Runs `task` on the main queue later, unless the model has gone by then. From any thread while
  // the model exists; work that may outlive it takes mainHandoff().
  void onMain(std::function<void()> task) const { mainHandoff()(std::move(task)); }
  MainHandoff mainHandoff() const;

 private:
  // The pointer smoothing under way on the worker queue.
  struct Resmoothing;

  void startResmoothing(const ProjectTicket& ticket, double amount);
  void finishResmoothing(std::uint64_t generation, const ProjectTicket& ticket, double amount,
                         const CowVector<CursorSample>& raw, const CowVector<ClickEvent>& clicks,
                         CowVector<CursorSample> smoothed);
  void withdrawCursorSmoothing();

  // What the model was made with; the parts take theirs from it as they are made.
  const std::unique_ptr<AppModelServices> services_;
  // Expires with the model (first thing the destructor does): tasks queued for the main thread hold
  // it weakly through `aliveWeak_`, which is never written after construction.
  std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
  const std::weak_ptr<const void> aliveWeak_ = alive_;
  // Before every part that reads or edits it, so that it goes after them.
  std::unique_ptr<OpenDocument> document_;
  std::unique_ptr<Messages> messages_;
  // The long jobs' threads: cancelled and joined right after the model stops taking results.
  std::unique_ptr<JobThreads> jobs_;
  std::unique_ptr<ProjectExport> exporting_;
  std::unique_ptr<TranscriptionJob> transcription_;
  std::unique_ptr<FaceTrackingJob> faceTracking_;
  std::unique_ptr<CameraDirectorJob> cameraDirector_;
  std::unique_ptr<SensitiveScanJob> sensitiveScan_;
  std::unique_ptr<VoiceoverJob> voiceover_;
  std::unique_ptr<ProjectFiles> projectFiles_;
  std::unique_ptr<PermissionReadings> permissions_;
  std::unique_ptr<RecordingRoad> recordingRoad_;
  std::shared_ptr<Resmoothing> resmoothing_;
  // Short work off the main thread (listing sources, reading the key). Last, so that it is ended
  // before the rest of the model goes.
  std::unique_ptr<SerialQueue> background_;
};

}  // namespace vx
