#include "render/Privacy/RedactionScanError.h"

namespace vx {

std::string RedactionScanError::message() const {
  switch (kind_) {
    case Kind::recording:
      return recording_->message();
    case Kind::recognizer:
      return std::string(recognizer_->message());
    case Kind::cancelled:
      return "The privacy scan was cancelled.";
  }
  return {};
}

}  // namespace vx
