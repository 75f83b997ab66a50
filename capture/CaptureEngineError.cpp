#include "capture/CaptureEngineError.h"

namespace vx {

std::string CaptureEngineError::message() const {
  struct Sentence {
    std::string operator()(const CaptureError& error) const { return error.message(); }
    std::string operator()(const Cancelled&) const {
      return "The recording was cancelled before it started.";
    }
    std::string operator()(const FileFailure& failure) const {
      return CaptureError::writerFailed(failure.what + ": " + failure.code.message()).message();
    }
  };
  return std::visit(Sentence{}, cause_);
}

}  // namespace vx
