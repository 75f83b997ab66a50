#include "capture/CaptureEngineError.h"

#include "platform/media/FileFailureReason.h"

namespace vx {

std::string CaptureEngineError::message() const {
  struct Sentence {
    std::string operator()(const CaptureError& error) const { return error.message(); }
    std::string operator()(const Cancelled&) const {
      return "The recording was cancelled before it started.";
    }
    std::string operator()(const FileFailure& failure) const {
      return CaptureError::writerFailed(
                 fileFailure("the " + failure.what + " was not made", failure.code.value()))
          .message();
    }
  };
  return std::visit(Sentence{}, cause_);
}

}  // namespace vx
