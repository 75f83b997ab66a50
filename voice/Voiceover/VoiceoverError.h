#pragma once
// Why a voiceover line could not be made, with the sentence the user reads.

#include <optional>
#include <string>
#include <utility>

#include "voice/Service/VoiceError.h"

namespace vx {

class VoiceoverError {
 public:
  enum class Kind {
    // The speech service failed; see serviceError().
    service,
    // A system voice could not speak the line.
    systemVoice,
    // The "assets" folder or a line's file could not be written.
    file,
    // A written file could not be measured.
    measure,
  };

  VoiceoverError(VoiceError error) : kind_(Kind::service), service_(std::move(error)) {}
  VoiceoverError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::optional<VoiceError>& serviceError() const { return service_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

 private:
  Kind kind_;
  std::optional<VoiceError> service_;
  std::string detail_;
};

}  // namespace vx
