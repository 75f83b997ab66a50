#pragma once
// Why a start or stop of the capture engine failed: a capture error as it came, a file the engine
// could not make or change, or the start's cancellation.

#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "capture/CaptureError.h"

namespace vx {

class CaptureEngineError {
 public:
  // The start was cancelled during its countdown (by its task or by cancel()).
  struct Cancelled {
    bool operator==(const Cancelled&) const = default;
  };
  // A file step of the engine; `what` is a short lower-case phrase ("recording folder").
  struct FileFailure {
    std::string what;
    std::error_code code;
    bool operator==(const FileFailure&) const = default;
  };

  CaptureEngineError(CaptureError error) : cause_(std::move(error)) {}
  CaptureEngineError(Cancelled cancelled) : cause_(cancelled) {}
  CaptureEngineError(FileFailure failure) : cause_(std::move(failure)) {}

  static CaptureEngineError cancelled() { return Cancelled{}; }
  static CaptureEngineError file(std::string what, std::error_code code) {
    return FileFailure{std::move(what), code};
  }

  const std::variant<CaptureError, Cancelled, FileFailure>& cause() const { return cause_; }
  bool isCancellation() const { return std::holds_alternative<Cancelled>(cause_); }
  // The capture error, when it is one.
  const CaptureError* captureError() const { return std::get_if<CaptureError>(&cause_); }
  std::string message() const;

  bool operator==(const CaptureEngineError&) const = default;

 private:
  std::variant<CaptureError, Cancelled, FileFailure> cause_;
};

}  // namespace vx
