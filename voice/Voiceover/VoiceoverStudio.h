#pragma once
// Turns a voiceover plan into sound in the project package and writes the result into the
// document: one audio file per line ("assets/voiceover-<LINE ID>.caf" for a system voice, ".mp3" for
// the speech service), one voiceover track with a clip per spoken line, the other tracks ducking
// under it, and captions from the script when asked.
//
// generate() and regenerate() block while lines are spoken (one after another, never in
// parallel), so callers run them off the main thread; apply() changes a document value.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "core/Project/ProjectPackage.h"
#include "core/Project/VoiceoverPlan.h"
#include "core/Util/UUID.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/Voiceover/VoiceoverError.h"

namespace vx {

struct DemoProject;
class SpeechSynthesizer;

class VoiceoverStudio {
 public:
  static constexpr int kCaptionCharacters = 42;

  struct Progress {
    int completed = 0;
    int total = 0;
    // The line being spoken; empty in the final report.
    std::string currentText;
    bool operator==(const Progress&) const = default;
  };
  // May be called from any thread.
  using ProgressHandler = std::function<void(const Progress&)>;

  // A generation that stopped at a failing line. `plan` holds every line spoken before it, with
  // its audio. Those lines are not paid for again either way: storing `plan` keeps them, and a run
  // from the old plan finds their audio with a record of the text and voice it was spoken from
  // (".voiceover-<ID>.mp3.source.json" beside it) and reuses it while both are unchanged.
  struct Failure {
    VoiceoverError error;
    VoiceoverPlan plan;
  };

  // `synthesizer` speaks system-voice lines and must outlive the studio.
  VoiceoverStudio(ElevenLabsClient client, ProjectPackage package, SpeechSynthesizer& synthesizer);

  // Speaks every line with text that has no current audio, then lays the plan out within `limit`.
  std::expected<VoiceoverPlan, Failure> generate(VoiceoverPlan plan, std::optional<double> limit = std::nullopt,
                                                 const ProgressHandler& progress = {},
                                                 std::stop_token stop = {}) const;
  // Marks one line for new audio (deleting its old file when that is the studio's own file for
  // this line) and generates; an unknown id returns the plan unchanged.
  std::expected<VoiceoverPlan, Failure> regenerate(const UUID& segmentID, VoiceoverPlan plan,
                                                   std::optional<double> limit = std::nullopt,
                                                   std::stop_token stop = {}) const;

  static void apply(const VoiceoverPlan& plan, DemoProject& project, bool generateCaptions);
  // The playing time of a media file in seconds, measured by decoding it.
  static std::expected<double, VoiceoverError> duration(const std::filesystem::path& file);
  // Characters (grapheme clusters) a generation would send to the service; 0 for a system voice.
  static std::int64_t characterCost(const VoiceoverPlan& plan);
  // "voiceover-" + the line's id in upper case + ".caf" or ".mp3".
  static std::string audioFileName(const UUID& segmentID, bool systemVoice);

 private:
  ElevenLabsClient client_;
  ProjectPackage package_;
  SpeechSynthesizer* synthesizer_;
};

}  // namespace vx
