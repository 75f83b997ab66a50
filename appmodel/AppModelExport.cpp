// The export job: the open project written with the sheet's settings, its progress published.
#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/ProgressRelay.h"
#include "platform/dispatch/ThreadPriority.h"

namespace vx {

void AppModel::export_(const ExportSettings& settings, const std::filesystem::path& destination,
                       Completion done) {
  // One export at a time: a second one while the first runs would write beside it and race it.
  if (!project.get() || !package.get() || isExporting.get()) {
    if (done) done();
    return;
  }
  isExporting.set(true);
  exportedURL.set(std::nullopt);
  exportCancelled.set(false);
  exportSettings.set(settings);
  const TaskHandle task = ModelTask::make();
  exportTask.set(task);
  // The exporter gets the settings in a copy; the open project keeps its own.
  DemoProject copy = *project.get();
  copy.export_ = settings;

  auto relay = ProgressRelay<ExportProgress>::make(
      mainHandoff(), [this](const ExportProgress& progress) { exportProgress.set(progress); });
  launchJob(
      *jobs_, mainHandoff(), task,
      [write = jobServices_.exportMovie, copy = std::move(copy), package = *package.get(), destination,
       progress = relay->handler()](std::stop_token stop) {
        // The job's thread is its own and ends with it; lowered before the exporter starts its render,
        // decode and encoder threads, it lowers them too, so the editor's preview keeps the processor.
        ThreadPriority::lowerCallingThread(ThreadPriority::kBackgroundSteps);
        return write(copy, package, destination, progress, stop);
      },
      [this, relay, done](std::expected<std::filesystem::path, JobFailure> written) {
        relay->close();
        if (written) {
          exportedURL.set(*written);
        } else {
          exportSettings.set(std::nullopt);
          if (written.error().isCancelled()) {
            exportCancelled.set(true);
          } else {
            errorMessage.set(written.error().message());
          }
        }
        exportProgress.set(std::nullopt);
        exportTask.set(nullptr);
        isExporting.set(false);
        if (done) done();
      });
}

void AppModel::cancelExport() {
  if (const TaskHandle& task = exportTask.get()) task->cancel();
}

}  // namespace vx
