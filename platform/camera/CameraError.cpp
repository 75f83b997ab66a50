#include "platform/camera/CameraError.h"

#include <fmt/format.h>

namespace vx {

std::string CameraError::message() const {
  const auto with = [this](const char* phrase) {
    return detail_.empty() ? std::string(phrase) : fmt::format("{} ({})", phrase, detail_);
  };
  switch (kind_) {
    case Kind::deviceNotFound:
      return with("no such camera");
    case Kind::openFailed:
      return with("the camera would not open");
    case Kind::formatUnsupported:
      return with("no usable camera format");
    case Kind::streamFailed:
      return with("the camera would not start");
    case Kind::deviceLost:
      return with("the camera stopped");
    case Kind::alreadyStarted:
      return "the camera runs already";
  }
  return "camera failed";
}

}  // namespace vx
