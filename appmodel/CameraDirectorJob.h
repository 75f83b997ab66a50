#pragma once
// The camera direction job: the analyses the project does not hold yet, the optional beat labels,
// then the camera director's automatic layout cues as one edit.

#include <optional>
#include <string>

#include "appmodel/CameraDirection.h"
#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"

namespace vx {

class CameraDirectorJob {
 public:
  explicit CameraDirectorJob(JobContext context)
      : model_(context.model), threads_(context.threads), services_(context.services) {}
  CameraDirectorJob(const CameraDirectorJob&) = delete;
  CameraDirectorJob& operator=(const CameraDirectorJob&) = delete;

  Observable<std::optional<std::string>> cameraDirectorStage;
  Observable<std::optional<double>> cameraDirectorProgress;
  Observable<TaskHandle> cameraDirectorTask;
  Observable<std::optional<CameraDirection>> lastCameraDirection;

  // Lets the camera director place the camera: the missing analyses (transcript, faces with head
  // pose, screen changes) and the optional beat labels, then the automatic layout cues, as one
  // edit. Cancelled through `cameraDirectorTask`.
  void directCamera();

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
};

}  // namespace vx
