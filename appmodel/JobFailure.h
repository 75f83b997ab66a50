#pragma once
// Why a service a job called (an analyser, the transcriber, the scanner, the exporter, the speech
// service) gave no result: its own user-facing sentence, passed on unchanged, or a cancellation,
// which the model never reports. A service that refused the credentials it was given (a speech key
// answered with 401 or 403) says so, so that the caller can tell a wrong key from no connection.

#include <string>
#include <utility>

namespace vx {

class JobFailure {
 public:
  explicit JobFailure(std::string message) : message_(std::move(message)) {}
  static JobFailure cancelled() { return JobFailure(); }
  static JobFailure refused(std::string message) {
    JobFailure failure(std::move(message));
    failure.refused_ = true;
    return failure;
  }

  bool isCancelled() const { return cancelled_; }
  bool isRefused() const { return refused_; }
  // The service's sentence; empty for a cancellation.
  const std::string& message() const { return message_; }

  bool operator==(const JobFailure&) const = default;

 private:
  JobFailure() : cancelled_(true) {}

  std::string message_;
  bool cancelled_ = false;
  bool refused_ = false;
};

}  // namespace vx
