#pragma once
// The sensitive-information scan job: the scanner reads the recording as it was when the scan
// started, and its automatic covers are merged into the project as it is at the end.

#include <filesystem>
#include <optional>

#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Notice.h"
#include "appmodel/Observable.h"

namespace vx {

class SensitiveScanJob {
 public:
  explicit SensitiveScanJob(JobContext context)
      : model_(context.model), threads_(context.threads), services_(context.services) {}
  SensitiveScanJob(const SensitiveScanJob&) = delete;
  SensitiveScanJob& operator=(const SensitiveScanJob&) = delete;

  Observable<std::optional<double>> redactionProgress;
  Observable<TaskHandle> redactionTask;

  // Scans the recording for sensitive text and merges the automatic covers. Cancelled through
  // `redactionTask`.
  void scanForSensitiveInfo();
  // The notices around the keyring's first use by the scan: why it is asked, shown before the key
  // is stored (the keyring may then ask for a password), and where a refused key went.
  static Notice keyringReason();
  static Notice keyInFile(const std::filesystem::path& file);

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
  // Waits for the answer to the keyring's reason while a scan's key is first stored.
  Subscription keyringReasonWatch_;
};

}  // namespace vx
