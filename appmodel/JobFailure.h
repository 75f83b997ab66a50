#pragma once
// Why a service a job called (an analyser, the transcriber, the scanner, the exporter, the speech
// service) gave no result: its own user-facing sentence, passed on unchanged, or a cancellation,
// which the model never reports.

#include <string>
#include <utility>

namespace vx {

class JobFailure {
 public:
  explicit JobFailure(std::string message) : message_(std::move(message)) {}
  static JobFailure cancelled() { return JobFailure(); }

  bool isCancelled() const { return cancelled_; }
  // The service's sentence; empty for a cancellation.
  const std::string& message() const { return message_; }

  bool operator==(const JobFailure&) const = default;

 private:
  JobFailure() : cancelled_(true) {}

  std::string message_;
  bool cancelled_ = false;
};

}  // namespace vx
