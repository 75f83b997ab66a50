// Face tracking of the camera bubble: turned on at once, the camera recording's faces read in the
// background the first time.
#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/ProgressRelay.h"

namespace vx {

namespace {

constexpr std::string_view kNoFaceMessage = "No face was found in the camera recording.";

void setTracksFace(AppModel& model, bool on) {
  model.edit("Track Face", [on](DemoProject& document) { document.camera.tracksFace = on; });
}

}  // namespace

void AppModel::enableFaceTracking() {
  const std::optional<ProjectTicket> ticket = openProjectTicket();
  if (!ticket || !project->value().cameraAsset) return;
  const bool hadFaces = !project->value().cameraFaces.empty();
  setTracksFace(*this, true);
  if (hadFaces || faceTask.get()) return;

  const std::filesystem::path movie = package->value().assetURL(*project->value().cameraAsset);
  const TaskHandle task = ModelTask::make();
  faceAnalysisProgress.set(0.0);
  faceTask.set(task);
  auto relay =
      ProgressRelay<double>::make(mainHandoff(), [this](const double& f) { faceAnalysisProgress.set(f); });

  launchJob(
      *jobs_, mainHandoff(), task,
      [faces = jobServices_.faces, movie, progress = relay->handler()](std::stop_token stop) {
        return faces(movie, kFaceSamplingInterval, progress, stop);
      },
      [this, task, relay, ticket = *ticket](std::expected<std::vector<FaceSample>, JobFailure> found) {
        relay->close();
        if (faceTask.get() == task) faceTask.set(nullptr);
        faceAnalysisProgress.set(std::nullopt);
        if (!isOpen(ticket)) return;
        if (found && !found->empty()) {
          edit("Face Samples", [&](DemoProject& document) { document.cameraFaces = std::move(*found); });
          return;
        }
        errorMessage.set(std::string(kNoFaceMessage));
        // The message stays the same for a failure; what really went wrong is kept beside it.
        if (!found && !found.error().isCancelled()) errorDetail.set(found.error().message());
        setTracksFace(*this, false);
      });
}

}  // namespace vx
