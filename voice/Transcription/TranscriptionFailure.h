#pragma once
// Why a recording could not be transcribed, with the sentence the user reads unchanged.

#include <string>
#include <utility>

namespace vx {

class TranscriptionFailure {
 public:
  enum class Kind {
    unsupportedLanguage,
    modelNotInstalled,
    recognizer,
    notAuthorized,
    noAudio,
    // The recording or the decoded copy could not be read or written; the detail says how.
    file,
    // The caller stopped the transcription.
    cancelled,
  };

  TranscriptionFailure(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // The locale identifier, or the recogniser's or the file's own text.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const TranscriptionFailure&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
