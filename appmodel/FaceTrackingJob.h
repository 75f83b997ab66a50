#pragma once
// Face tracking of the camera bubble: turned on at once, the camera recording's faces read by a
// long job the first time.

#include <optional>

#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"

namespace vx {

class FaceTrackingJob {
 public:
  explicit FaceTrackingJob(JobContext context)
      : model_(context.model), threads_(context.threads), services_(context.services) {}
  FaceTrackingJob(const FaceTrackingJob&) = delete;
  FaceTrackingJob& operator=(const FaceTrackingJob&) = delete;

  Observable<std::optional<double>> faceAnalysisProgress;
  Observable<TaskHandle> faceTask;  // internal

  // Turns face tracking on; the first time, reads the camera recording's faces in the background.
  // When none is found (or the analysis failed, its reason in `errorDetail`) tracking goes off again.
  void enableFaceTracking();

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
};

}  // namespace vx
