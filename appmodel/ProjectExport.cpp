// The export job: the open project written with the sheet's settings, its progress published; and
// the captions written as a SubRip file.
#include "appmodel/ProjectExport.h"

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"
#include "core/Project/SubRip.h"
#include "core/Util/AtomicFile.h"
#include "platform/dispatch/ThreadPriority.h"

namespace vx {

void ProjectExport::export_(const ExportSettings& settings, const std::filesystem::path& destination,
                            Completion done, Extras extras) {
  // One export at a time: a second one while the first runs would write beside it and race it.
  if (!model_.document().project.get() || !model_.document().package.get() || isExporting.get()) {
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
  DemoProject copy = *model_.document().project.get();
  copy.export_ = settings;

  auto relay = ProgressRelay<ExportProgress>::make(
      model_.mainHandoff(), [this](const ExportProgress& progress) { exportProgress.set(progress); });
  // The model hears of the progress through the relay, a caller of its own as the exporter reports.
  std::function<void(const ExportProgress&)> reporting =
      [toModel = relay->handler(), reported = std::move(extras.reported)](const ExportProgress& progress) {
        toModel(progress);
        if (reported) reported(progress);
      };
  launchJob(
      threads_, model_.mainHandoff(), task,
      [write = services_.exportMovie, copy = std::move(copy), package = *model_.document().package.get(),
       destination, progress = std::move(reporting), place = std::move(extras.place)](
          std::stop_token stop) -> std::expected<std::filesystem::path, JobFailure> {
        // The job's thread is its own and ends with it; lowered before the exporter starts its render,
        // decode and encoder threads, it lowers them too, so the editor's preview keeps the processor.
        ThreadPriority::lowerCallingThread(ThreadPriority::kBackgroundSteps);
        auto written = write(copy, package, destination, progress, stop);
        if (!written || !place) return written;
        auto placed = place(*written);
        if (!placed) return std::unexpected(JobFailure(std::move(placed.error())));
        return std::move(*placed);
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
            model_.messages().errorMessage.set(written.error().message());
          }
        }
        exportProgress.set(std::nullopt);
        exportTask.set(nullptr);
        isExporting.set(false);
        if (done) done();
      });
}

void ProjectExport::cancelExport() {
  if (const TaskHandle& task = exportTask.get()) task->cancel();
}

void ProjectExport::forgetLastExport() {
  if (isExporting.get()) return;
  exportedURL.set(std::nullopt);
  exportSettings.set(std::nullopt);
  exportCancelled.set(false);
}

void ProjectExport::exportSubtitles(const std::filesystem::path& destination) {
  if (!model_.document().project.get()) return;
  const DemoProject& current = *model_.document().project.get();
  // The intro plays before the recording, so every caption comes that much later in the video.
  const double offset = current.intro && !current.intro->isEmpty() ? current.intro->duration : 0;
  const std::string text = SubRip::document(current.captions.cues.get(), offset);
  if (auto written = AtomicFile::write(destination, text); !written) {
    model_.messages().errorMessage.set(written.error().message());
  }
}

}  // namespace vx
