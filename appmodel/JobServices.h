#pragma once
// What the model's long jobs call: the analysers, the transcriber, the beat labeller, the privacy
// scanner and its fingerprint key, the exporter and the speech service, each behind a function
// object so that tests put fakes in their place. Empty members take the system's own
// (JobDefaults.h). Every member is called off the main thread; each may report progress from any
// thread and should stop soon once `stop` is requested.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "appmodel/FingerprintKey.h"
#include "appmodel/JobFailure.h"
#include "core/Director/CameraDirector/BeatLabeling.h"
#include "core/Privacy/RedactionScanInfo.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Project/DemoProject.h"
#include "core/Project/FaceSample.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/Transcript.h"
#include "core/Project/VoiceoverPlan.h"
#include "render/Export/ExportProgress.h"
#include "voice/Service/ElevenVoice.h"
#include "voice/Voiceover/VoiceoverStudio.h"

namespace vx {

// A fraction 0…1.
using FractionHandler = std::function<void(const double&)>;

// How the sensitive-information scan samples the recording.
struct SensitiveScanOptions {
  double checksPerSecond = 4.0;
  double fullScanInterval = 10.0;
  float minimumTextHeight = 0.006f;
  double busyInterval = 0.5;
  int maxConcurrency = 4;
  double minimumChunk = 4.0;

  bool operator==(const SensitiveScanOptions&) const = default;
};

// What a scan found: the automatic covers and the record of the scan.
struct SensitiveScan {
  std::vector<RedactionTrack> tracks;
  RedactionScanInfo info;
};

// The on-device beat labeller when one can be used; otherwise why not, when the model says.
struct BeatLabelerOffer {
  std::shared_ptr<BeatLabeling> labeler;
  std::optional<std::string> unavailableReason;
};

// Face tracking and the camera director read the camera recording's faces this often (seconds).
inline constexpr double kFaceSamplingInterval = 0.2;

struct JobServices {
  // The largest face of the movie every `every` seconds.
  std::function<std::expected<std::vector<FaceSample>, JobFailure>(
      const std::filesystem::path& movie, double every, const FractionHandler& progress,
      std::stop_token stop)>
      faces;
  // The times at which the screen movie's picture changes, sampled every `every` seconds.
  std::function<std::expected<std::vector<double>, JobFailure>(const std::filesystem::path& movie,
                                                               double every, const FractionHandler& progress,
                                                               std::stop_token stop)>
      sceneChanges;
  // The speech of an audio file; `levels` are its 0.1 s loudness levels.
  std::function<std::expected<Transcript, JobFailure>(
      const std::filesystem::path& audio, std::span<const float> levels, const std::string& locale,
      bool asksPermission, const FractionHandler& progress, std::stop_token stop)>
      transcribe;
  // Asked once per camera direction that has speech to label.
  std::function<BeatLabelerOffer()> beatLabeler;
  // The installation's key for fingerprints of sensitive text, made on first use; `talk` says why
  // the keyring is asked and where a refused key went.
  std::function<std::expected<std::vector<std::uint8_t>, JobFailure>(const FingerprintKey::KeyringTalk& talk)>
      fingerprintKey;
  std::function<std::expected<SensitiveScan, JobFailure>(
      const DemoProject& project, const ProjectPackage& package, std::span<const std::uint8_t> fingerprintKey,
      const SensitiveScanOptions& options, const FractionHandler& progress, std::stop_token stop)>
      scan;
  // Writes `project` (its export settings are the ones to use) to `destination`; the written file.
  std::function<std::expected<std::filesystem::path, JobFailure>(
      const DemoProject& project, const ProjectPackage& package, const std::filesystem::path& destination,
      const std::function<void(const ExportProgress&)>& progress, std::stop_token stop)>
      exportMovie;
  // The voices of the speech-service account of `key`.
  std::function<std::expected<std::vector<ElevenVoice>, JobFailure>(const std::string& key,
                                                                    std::stop_token stop)>
      accountVoices;
  // The plan with every pending line spoken into the package and laid out within `limit`.
  std::function<std::expected<VoiceoverPlan, JobFailure>(
      const std::string& key, const ProjectPackage& package, const VoiceoverPlan& plan,
      std::optional<double> limit, const VoiceoverStudio::ProgressHandler& progress, std::stop_token stop)>
      speakVoiceover;
};

}  // namespace vx
