#include "voice/Service/VoiceError.h"

#include <fmt/format.h>

#include "core/Util/Graphemes.h"

namespace vx {
namespace {

// The service's error bodies can be long; the user sees this many characters of one.
constexpr std::size_t kBodyCharacters = 200;

}  // namespace

std::string VoiceError::message() const {
  switch (kind_) {
    case Kind::http:
      return fmt::format("ElevenLabs returned {}: {}", status_, Graphemes::prefix(detail_, kBodyCharacters));
    case Kind::network:
      return "Could not reach ElevenLabs: " + detail_;
    case Kind::missingAPIKey:
      return "Add your ElevenLabs API key in Settings to generate voiceover.";
    case Kind::unauthorized:
      return "That ElevenLabs API key was rejected.";
    case Kind::quotaExceeded:
      return "Your ElevenLabs character quota is used up.";
    case Kind::emptyResponse:
      return "ElevenLabs returned no audio.";
    case Kind::invalidArguments:
      return detail_;
    case Kind::decodingFailed:
      return "ElevenLabs sent a reply Vexmara couldn't read: " + detail_;
  }
  return {};
}

}  // namespace vx
