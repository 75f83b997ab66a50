#pragma once
// Turns the speech of an audio or movie file into a Transcript entirely on the computer: the audio
// is decoded to a private 16 kHz mono copy, recognised word by word with times and confidence, and
// measured into a 10 ms loudness envelope. No audio leaves the machine.
//
// The recogniser here is pocketsphinx with its US English model: English locales only, and far
// less accurate than people expect of transcription (see SpeechRecognizer.h). transcribe() blocks,
// so callers run it off the main thread.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/Transcript.h"
#include "voice/Transcription/TranscriptionFailure.h"

namespace vx {

class SpeechRecognizer;
class SpeechError;

class OnDeviceTranscriber {
 public:
  static constexpr int kSampleRate = 16'000;
  // One envelope value per this many samples (10 ms).
  static constexpr int kEnvelopeWindow = kSampleRate / 100;
  // The decoded copy is read back this many windows at a time.
  static constexpr int kBlockWindows = 512;
  // Decoded audio this short or shorter has nothing to transcribe.
  static constexpr double kMinimumDuration = 0.2;
  // Unrecognised sounds: 0.1 s level buckets, this loud, in gaps this long.
  static constexpr double kLevelBucket = 0.1;
  static constexpr float kSoundThreshold = 0.02f;
  static constexpr double kMinimumSoundGap = 0.25;

  using RecognizerFactory =
      std::function<std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError>(std::string_view locale)>;
  // A fraction 0…1; may be called from any thread.
  using ProgressHandler = std::function<void(double)>;

  struct Environment {
    // Absent: pocketsphinx with the installed US English model.
    RecognizerFactory recognizer;
    // Absent: $XDG_RUNTIME_DIR, else a private folder of its own.
    std::optional<std::filesystem::path> scratchFolder;
  };

  // Linux asks no permission for speech recognition: always true.
  static bool authorize() { return true; }

  // `levels` are the recording's microphone levels in 0.1 s buckets, used to find sounds between
  // words that were not recognised; `locale` is stored in the transcript as given.
  static std::expected<Transcript, TranscriptionFailure> transcribe(const std::filesystem::path& url,
                                                                   std::span<const float> levels,
                                                                   const std::string& locale, bool asksPermission,
                                                                   const ProgressHandler& progress = {},
                                                                   std::stop_token stop = {},
                                                                   const Environment& environment = {});

  // The root mean square of each 10 ms of a PCM file's first channel.
  static std::expected<std::vector<float>, TranscriptionFailure> envelope(const std::filesystem::path& file);
};

}  // namespace vx
