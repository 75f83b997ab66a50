#include "voice/Transcription/TranscriptionFailure.h"

namespace vx {

std::string TranscriptionFailure::message() const {
  switch (kind_) {
    case Kind::unsupportedLanguage:
      return "On-device transcription doesn't support " + detail_ + " on this computer.";
    case Kind::modelNotInstalled:
      return "The speech model for " + detail_ +
             " isn't on this computer yet. Install the package \"pocketsphinx-en-us\" once — after that, "
             "transcription works offline.";
    case Kind::recognizer:
      return "Transcription failed: " + detail_;
    case Kind::notAuthorized:
      return "Vexmara isn't allowed to use speech recognition. Check that the speech model's files can be read.";
    case Kind::noAudio:
      return "This recording has no microphone audio to transcribe.";
    case Kind::file:
      return detail_;
    case Kind::cancelled:
      return "Transcription cancelled.";
  }
  return {};
}

}  // namespace vx
