#include "voice/Voiceover/VoiceoverError.h"

namespace vx {

std::string VoiceoverError::message() const {
  switch (kind_) {
    case Kind::service:
      return service_ ? service_->message() : std::string();
    case Kind::systemVoice:
      return "Couldn't speak the line with the system voice: " + detail_;
    case Kind::file:
      return "Couldn't save the voiceover audio: " + detail_;
    case Kind::measure:
      return "Couldn't read the voiceover audio back: " + detail_;
  }
  return {};
}

}  // namespace vx
