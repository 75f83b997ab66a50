// The sensitive-information scan job: the scanner reads the recording as it was when the scan
// started, and its automatic covers are merged into the project as it is at the end.
#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/ProgressRelay.h"
#include "core/Privacy/ProjectRedactions.h"

namespace vx {

namespace {

constexpr std::string_view kScanFailedPrefix = "Couldn't scan the recording: ";

// How the job samples the recording.
constexpr SensitiveScanOptions kScanOptions{4.0, 10.0, 0.006f, 0.5, 4, 4.0};

}  // namespace

void AppModel::scanForSensitiveInfo() {
  if (redactionTask.get()) return;
  const std::optional<ProjectTicket> ticket = openProjectTicket();
  if (!ticket) return;

  const TaskHandle task = ModelTask::make();
  redactionProgress.set(0.0);
  redactionTask.set(task);
  auto relay =
      ProgressRelay<double>::make(mainHandoff(), [this](const double& f) { redactionProgress.set(f); });

  launchJob(
      *jobs_, mainHandoff(), task,
      [key = jobServices_.fingerprintKey, scan = jobServices_.scan, document = *project.get(),
       package = *package.get(),
       progress = relay->handler()](std::stop_token stop) -> std::expected<SensitiveScan, JobFailure> {
        auto fingerprintKey = key();
        if (!fingerprintKey) return std::unexpected(fingerprintKey.error());
        if (stop.stop_requested()) return std::unexpected(JobFailure::cancelled());
        return scan(document, package, *fingerprintKey, kScanOptions, progress, stop);
      },
      [this, task, relay, ticket = *ticket](std::expected<SensitiveScan, JobFailure> scanned) {
        relay->close();
        if (redactionTask.get() == task) redactionTask.set(nullptr);
        redactionProgress.set(std::nullopt);
        if (!isOpen(ticket) || task->isCancelled()) return;
        if (!scanned) {
          if (!scanned.error().isCancelled())
            errorMessage.set(std::string(kScanFailedPrefix) + scanned.error().message());
          return;
        }
        edit("Scan for Sensitive Info", [&](DemoProject& document) {
          ProjectRedactions::applyRedactionScan(document, std::move(scanned->tracks),
                                                std::move(scanned->info));
        });
      });
}

}  // namespace vx
