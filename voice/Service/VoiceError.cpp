#include "voice/Service/VoiceError.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "core/Util/Graphemes.h"

namespace vx {
namespace {

// The service's error bodies can be long; the user sees this many characters of one, and no more
// than this many bytes: one character may hold any number of combining marks.
constexpr std::size_t kBodyCharacters = 200;
constexpr std::size_t kBodyBytes = 1024;

std::string shortened(std::string_view body) {
  std::size_t cut = std::min(body.size(), kBodyBytes);
  // Back to the start of a code point, so that the text stays UTF-8.
  if (cut < body.size()) {
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  }
  return Graphemes::prefix(body.substr(0, cut), kBodyCharacters);
}

}  // namespace

std::string VoiceError::message() const {
  switch (kind_) {
    case Kind::http:
      return fmt::format("ElevenLabs returned {}: {}", status_, shortened(detail_));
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
