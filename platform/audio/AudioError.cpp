#include "platform/audio/AudioError.h"

#include <fmt/format.h>

namespace vx {

std::string AudioError::message() const {
  const auto with = [this](const char* phrase) {
    return detail_.empty() ? std::string(phrase) : fmt::format("{} ({})", phrase, detail_);
  };
  switch (kind_) {
    case Kind::serverUnavailable:
      return with("no sound server");
    case Kind::sourceNotFound:
      return with("no such microphone");
    case Kind::streamFailed:
      return with("the sound server refused the recording");
    case Kind::streamLost:
      return with("the microphone stopped");
    case Kind::processingUnavailable:
      return with("voice processing unavailable");
    case Kind::alreadyStarted:
      return "the recording runs already";
  }
  return "sound failed";
}

}  // namespace vx
