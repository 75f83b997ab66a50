#include "appmodel/FaceTrackingJob.h"

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"

namespace vx {

namespace {

constexpr std::string_view kNoFaceMessage = "No face was found in the camera recording.";

void setTracksFace(AppModel& model, bool on) {
  model.document().edit("Track Face", [on](DemoProject& document) { document.camera.tracksFace = on; });
}

}  // namespace

void FaceTrackingJob::enableFaceTracking() {
  const std::optional<ProjectTicket> ticket = model_.document().openProjectTicket();
  if (!ticket || !model_.document().project->value().cameraAsset) return;
  const bool hadFaces = !model_.document().project->value().cameraFaces.empty();
  setTracksFace(model_, true);
  if (hadFaces || faceTask.get()) return;

  const std::filesystem::path movie =
      model_.document().package->value().assetURL(*model_.document().project->value().cameraAsset);
  const TaskHandle task = ModelTask::make();
  faceAnalysisProgress.set(0.0);
  faceTask.set(task);
  auto relay = ProgressRelay<double>::make(model_.mainHandoff(),
                                           [this](const double& f) { faceAnalysisProgress.set(f); });

  launchJob(
      threads_, model_.mainHandoff(), task,
      [faces = services_.faces, movie, progress = relay->handler()](std::stop_token stop) {
        return faces(movie, kFaceSamplingInterval, progress, stop);
      },
      [this, task, relay, ticket = *ticket](std::expected<std::vector<FaceSample>, JobFailure> found) {
        relay->close();
        if (faceTask.get() == task) faceTask.set(nullptr);
        faceAnalysisProgress.set(std::nullopt);
        if (!model_.document().isOpen(ticket)) return;
        if (found && !found->empty()) {
          model_.document().edit("Face Samples",
                                 [&](DemoProject& document) { document.cameraFaces = std::move(*found); });
          return;
        }
        model_.messages().errorMessage.set(std::string(kNoFaceMessage));
        // The message stays the same for a failure; what really went wrong is kept beside it.
        if (!found && !found.error().isCancelled())
          model_.messages().errorDetail.set(found.error().message());
        setTracksFace(model_, false);
      });
}

}  // namespace vx
