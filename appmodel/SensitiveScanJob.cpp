#include "appmodel/SensitiveScanJob.h"

#include <chrono>
#include <future>
#include <memory>

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"
#include "core/Privacy/ProjectRedactions.h"

namespace vx {

namespace {

constexpr std::string_view kScanFailedPrefix = "Couldn't scan the recording: ";

// The keyring may ask for a password of its own when the key is first stored: the person hears
// first why it is asked, and the scan waits for the notice's answer (for a while at most).
constexpr std::chrono::minutes kReasonWait{2};

// How the job samples the recording.
constexpr SensitiveScanOptions kScanOptions{4.0, 10.0, 0.006f, 0.5, 4, 4.0};

}  // namespace

Notice SensitiveScanJob::keyringReason() {
  return {"The privacy scan keeps a key in your keyring",
          "Vexmara marks the sensitive text it finds with fingerprints made with a key of this computer's "
          "own, and keeps that key in your desktop's keyring. The keyring may now ask you for a password. If "
          "you refuse, the key is kept in a file only you can read."};
}

Notice SensitiveScanJob::keyInFile(const std::filesystem::path& file) {
  return {"The key is kept in a file",
          "Your keyring did not take the privacy scan's key, so it is kept in a file only you can read: " +
              file.string()};
}

void SensitiveScanJob::scanForSensitiveInfo() {
  if (redactionTask.get()) return;
  const std::optional<ProjectTicket> ticket = model_.document().openProjectTicket();
  if (!ticket) return;

  const TaskHandle task = ModelTask::make();
  redactionProgress.set(0.0);
  redactionTask.set(task);
  auto relay = ProgressRelay<double>::make(model_.mainHandoff(),
                                           [this](const double& f) { redactionProgress.set(f); });

  const MainHandoff toMain = model_.mainHandoff();
  FingerprintKey::KeyringTalk talk;
  // Called on the job's thread; the model is touched on the main thread only, while it exists.
  talk.beforeStoring = [this, toMain] {
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> said = answered->get_future();
    toMain([this, answered] {
      const Notice reason = keyringReason();
      model_.messages().notice.set(reason);
      // Until the notice is answered (or replaced); the subscription lives as long as the model.
      auto done = std::make_shared<bool>(false);
      keyringReasonWatch_ =
          model_.messages().notice.subscribe([answered, done, reason](const std::optional<Notice>& shown) {
            if (*done || shown == std::optional<Notice>(reason)) return;
            *done = true;
            answered->set_value();
          });
    });
    // In short steps, so that a model closing meanwhile (a quit) is not held up by the wait.
    const auto until = std::chrono::steady_clock::now() + kReasonWait;
    while (said.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (toMain.alive.expired() || std::chrono::steady_clock::now() >= until) return;
    }
  };
  talk.keptInFile = [this, toMain](const std::filesystem::path& file) {
    toMain([this, file] { model_.messages().notice.set(keyInFile(file)); });
  };

  launchJob(
      threads_, toMain, task,
      [key = services_.fingerprintKey, scan = services_.scan, document = *model_.document().project.get(),
       package = *model_.document().package.get(), talk = std::move(talk),
       progress = relay->handler()](std::stop_token stop) -> std::expected<SensitiveScan, JobFailure> {
        auto fingerprintKey = key(talk);
        if (!fingerprintKey) return std::unexpected(fingerprintKey.error());
        if (stop.stop_requested()) return std::unexpected(JobFailure::cancelled());
        return scan(document, package, *fingerprintKey, kScanOptions, progress, stop);
      },
      [this, task, relay, ticket = *ticket](std::expected<SensitiveScan, JobFailure> scanned) {
        relay->close();
        if (redactionTask.get() == task) redactionTask.set(nullptr);
        redactionProgress.set(std::nullopt);
        if (!model_.document().isOpen(ticket) || task->isCancelled()) return;
        if (!scanned) {
          if (!scanned.error().isCancelled())
            model_.messages().errorMessage.set(std::string(kScanFailedPrefix) + scanned.error().message());
          return;
        }
        model_.document().edit("Scan for Sensitive Info", [&](DemoProject& document) {
          ProjectRedactions::applyRedactionScan(document, std::move(scanned->tracks),
                                                std::move(scanned->info));
        });
      });
}

}  // namespace vx
