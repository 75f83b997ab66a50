#include "appmodel/CameraDirectorJob.h"

#include <algorithm>

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"
#include "appmodel/TranscriptionJob.h"
#include "appmodel/UserLocale.h"
#include "core/Director/CameraDirector/BeatSegmenter.h"
#include "core/Director/CameraDirector/CameraDirector.h"

namespace vx {

namespace {

constexpr std::string_view kNoCameraMessage = "This recording has no camera track to direct.";
constexpr std::string_view kStageReady = "Getting ready…";
constexpr std::string_view kStageListening = "Listening to what you say…";
constexpr std::string_view kStageFaces = "Reading faces…";
constexpr std::string_view kStageScreen = "Watching for screen changes…";
constexpr std::string_view kStageStory = "Understanding the story…";
constexpr double kSceneInterval = 0.5;

constexpr std::string_view kNoteNoTranscript = "no transcript";
constexpr std::string_view kNoteNoFace = "no face found";
constexpr std::string_view kNoteNoScreen = "screen not analysed";
constexpr std::string_view kNoteNoAnswer = "on-device AI didn't answer";
constexpr std::string_view kNoteRulesOnly = "rules only: ";

constexpr std::string_view kNoSpeechToDirectTitle = "No speech found";
constexpr std::string_view kNoSpeechToDirectMessage =
    "The AI director picks shots from what you say: your face for the hook and the ask, the product while "
    "you "
    "demo. This recording has no speech, so it kept your camera on screen throughout.\n\nRecord with your "
    "microphone on and talk through the demo to get a directed camera.";
constexpr std::string_view kAlreadyDirectedTitle = "Camera already directed";
constexpr std::string_view kAlreadyDirectedMessage =
    "The director's plan matches what's on the timeline, so nothing changed. ";

// What the analyses gave, and what the job had to do without.
struct Gathered {
  std::optional<Transcript> transcript;
  std::optional<std::vector<FaceSample>> faces;
  std::optional<std::vector<double>> sceneChanges;
  std::vector<BeatLabel> labels;
  bool usedOnDeviceAI = false;
  std::vector<std::string> notes;
};

// What the job reads of the project when it starts.
struct DirectionInputs {
  ProjectTicket ticket;
  ProjectPackage package;
  CowVector<float> micLevels;
  std::string cameraAsset;
  std::optional<std::string> transcriptAsset;
  bool facesDue = false;
  std::optional<std::string> screenAsset;
};

}  // namespace

void CameraDirectorJob::directCamera() {
  if (cameraDirectorTask.get()) return;
  const std::optional<ProjectTicket> ticket = model_.document().openProjectTicket();
  if (!ticket) return;
  const DemoProject& current = *model_.document().project.get();
  if (!current.cameraAsset) {
    model_.messages().errorMessage.set(std::string(kNoCameraMessage));
    return;
  }

  DirectionInputs in{
      *ticket, *model_.document().package.get(), current.metadata.micLevels, *current.cameraAsset, {}, false,
      {}};
  if (!current.transcript) in.transcriptAsset = model_.transcription().transcribableAsset();
  in.facesDue = std::none_of(current.cameraFaces.begin(), current.cameraFaces.end(),
                             [](const FaceSample& f) { return f.yaw.has_value(); });
  if (!current.screenSceneChanges && !current.timeline.clips.empty()) {
    in.screenAsset = current.timeline.clips.front().asset;
  }

  const TaskHandle task = ModelTask::make();
  cameraDirectorStage.set(std::string(kStageReady));
  cameraDirectorProgress.set(0.0);
  cameraDirectorTask.set(task);

  const MainHandoff toMain = model_.mainHandoff();
  // Each stage's text and progress reach the fields only while this job is the running one.
  auto enterStage = [this, toMain, task](std::string_view stage) {
    toMain([this, task, text = std::string(stage)] {
      if (cameraDirectorTask.get() != task) return;
      cameraDirectorStage.set(text);
      cameraDirectorProgress.set(0.0);
    });
    return ProgressRelay<double>::make(toMain, [this, task](const double& f) {
      if (cameraDirectorTask.get() == task) cameraDirectorProgress.set(f);
    });
  };

  auto clear = [this, task] {
    if (cameraDirectorTask.get() != task) return;
    cameraDirectorTask.set(nullptr);
    cameraDirectorStage.set(std::nullopt);
    cameraDirectorProgress.set(std::nullopt);
  };

  // The final step: one edit with what was gathered, then the account of it.
  auto finish = [this, task, ticket = *ticket, clear](Gathered gathered) {
    if (task->isCancelled() || !model_.document().isOpen(ticket)) {
      clear();
      return;
    }
    CameraDirectorReport report;
    model_.document().edit("Direct Camera", [&](DemoProject& document) {
      if (!document.transcript && gathered.transcript) document.transcript = gathered.transcript;
      if (gathered.faces) document.cameraFaces = *gathered.faces;
      if (gathered.sceneChanges) document.screenSceneChanges = gathered.sceneChanges;
      report = CameraDirector{document.cameraDirectorStyle}.direct(document, gathered.labels);
    });
    lastCameraDirection.set(CameraDirection{report, gathered.usedOnDeviceAI, gathered.notes});
    if (!report.hasSpeech) {
      model_.messages().notice.set(
          Notice{std::string(kNoSpeechToDirectTitle), std::string(kNoSpeechToDirectMessage)});
    } else if (report.cuesWritten == 0) {
      model_.messages().notice.set(Notice{std::string(kAlreadyDirectedTitle),
                                          std::string(kAlreadyDirectedMessage) + report.summary() + "."});
    }
    clear();
  };

  // Labels for the beats of the project as it stands with what was gathered, asked of the
  // on-device model off the main thread when some beat is spoken.
  auto label = [this, task, ticket = *ticket, enterStage, finish, clear](Gathered gathered) {
    if (task->isCancelled() || !model_.document().isOpen(ticket)) {
      clear();
      return;
    }
    DemoProject copy = *model_.document().project.get();
    if (!copy.transcript) copy.transcript = gathered.transcript;
    if (gathered.faces) copy.cameraFaces = *gathered.faces;
    if (gathered.sceneChanges) copy.screenSceneChanges = gathered.sceneChanges;
    std::vector<Beat> beats = BeatSegmenter::beats(copy);
    if (std::none_of(beats.begin(), beats.end(), [](const Beat& b) { return b.isSpeaking(); })) {
      finish(std::move(gathered));
      return;
    }
    launchJob(
        threads_, model_.mainHandoff(), task,
        [offerLabeler = services_.beatLabeler, enterStage, beats = std::move(beats),
         duration = copy.duration(), gathered = std::move(gathered)](std::stop_token stop) mutable {
          BeatLabelerOffer offer = offerLabeler();
          if (offer.labeler) {
            enterStage(kStageStory)->close();
            if (auto labels = offer.labeler->labels(beats, duration, stop)) {
              gathered.labels = std::move(*labels);
              gathered.usedOnDeviceAI = true;
            } else {
              gathered.notes.emplace_back(kNoteNoAnswer);
            }
          } else if (offer.unavailableReason) {
            gathered.notes.push_back(std::string(kNoteRulesOnly) + *offer.unavailableReason);
          }
          return gathered;
        },
        finish);
  };

  launchJob(
      threads_, toMain, task,
      [services = services_, in = std::move(in), enterStage](std::stop_token stop) {
        Gathered gathered;
        if (in.transcriptAsset && !stop.stop_requested()) {
          auto relay = enterStage(kStageListening);
          auto transcript = services.transcribe(in.package.assetURL(*in.transcriptAsset), in.micLevels.get(),
                                                userLocaleIdentifier(), true, relay->handler(), stop);
          if (!transcript) {
            gathered.notes.emplace_back(kNoteNoTranscript);
          } else if (!transcript->words.empty()) {
            gathered.transcript = std::move(*transcript);
          }
        }
        if (in.facesDue && !stop.stop_requested()) {
          auto relay = enterStage(kStageFaces);
          auto faces = services.faces(in.package.assetURL(in.cameraAsset), kFaceSamplingInterval,
                                      relay->handler(), stop);
          if (faces && !faces->empty()) {
            gathered.faces = std::move(*faces);
          } else {
            gathered.notes.emplace_back(kNoteNoFace);
          }
        }
        if (in.screenAsset && !stop.stop_requested()) {
          auto relay = enterStage(kStageScreen);
          auto changes = services.sceneChanges(in.package.assetURL(*in.screenAsset), kSceneInterval,
                                               relay->handler(), stop);
          if (changes) {
            gathered.sceneChanges = std::move(*changes);
          } else {
            gathered.notes.emplace_back(kNoteNoScreen);
          }
        }
        return gathered;
      },
      label);
}

}  // namespace vx
