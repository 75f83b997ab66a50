#include "appmodel/JobDefaults.h"

#include <utility>

#include "appmodel/FingerprintKey.h"
#include "platform/llm/LanguageModel.h"
#include "platform/net/HTTPSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "render/Analysis/FaceAnalyzer.h"
#include "render/Analysis/SceneChangeAnalyzer.h"
#include "render/Export/Exporter.h"
#include "render/Privacy/RedactionScanner.h"
#include "voice/Labeling/FoundationModelLabeler.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/Service/VoiceError.h"
#include "voice/Transcription/OnDeviceTranscriber.h"

namespace vx::JobDefaults {

namespace {

// A labeller together with the model it asks, which must live as long as it does.
class OwningLabeler final : public BeatLabeling {
 public:
  OwningLabeler(std::unique_ptr<LanguageModel> model, std::unique_ptr<BeatLabeling> labeler)
      : model_(std::move(model)), labeler_(std::move(labeler)) {}
  std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat> beats,
                                                                  double duration,
                                                                  std::stop_token stop) override {
    return labeler_->labels(beats, duration, stop);
  }

 private:
  std::unique_ptr<LanguageModel> model_;
  std::unique_ptr<BeatLabeling> labeler_;
};

std::expected<Transcript, JobFailure> transcribe(const std::filesystem::path& audio,
                                                 std::span<const float> levels, const std::string& locale,
                                                 bool asksPermission, const FractionHandler& progress,
                                                 std::stop_token stop) {
  auto transcript = OnDeviceTranscriber::transcribe(
      audio, levels, locale, asksPermission,
      [&](double f) {
        if (progress) progress(f);
      },
      stop);
  if (transcript) return std::move(*transcript);
  if (transcript.error().kind() == TranscriptionFailure::Kind::cancelled) {
    return std::unexpected(JobFailure::cancelled());
  }
  return std::unexpected(JobFailure(transcript.error().message()));
}

BeatLabelerOffer beatLabeler() {
  std::unique_ptr<LanguageModel> model = makeSystemLanguageModel();
  BeatLabelerOffer offer;
  if (auto labeler = OnDeviceBeatLabeler::make(*model)) {
    offer.labeler = std::make_shared<OwningLabeler>(std::move(model), std::move(labeler));
  } else {
    offer.unavailableReason = OnDeviceBeatLabeler::unavailableReason(*model);
  }
  return offer;
}

std::expected<std::vector<std::uint8_t>, JobFailure> fingerprintKey(const FingerprintKey::KeyringTalk& talk) {
  std::unique_ptr<SecretStore> keyring = makeLibsecretStore();
  auto key = FingerprintKey::installationKey(keyring.get(), FingerprintKey::defaultFolder(), talk);
  if (!key) return std::unexpected(JobFailure(std::string(message(key.error()))));
  return std::move(*key);
}

ElevenLabsClient client(const std::string& key) {
  return ElevenLabsClient(key, ElevenLabsClient::defaultBaseURL(),
                          std::shared_ptr<HTTPSession>(makeCurlSession()));
}

std::expected<std::vector<ElevenVoice>, JobFailure> accountVoices(const std::string& key,
                                                                  std::stop_token stop) {
  auto voices = client(key).voices(stop);
  if (!voices && voices.error().kind() == VoiceError::Kind::unauthorized) {
    return std::unexpected(JobFailure::refused(voices.error().message()));
  }
  if (!voices) return std::unexpected(JobFailure(voices.error().message()));
  return std::move(*voices);
}

std::expected<VoiceoverPlan, JobFailure> speakVoiceover(const std::string& key, const ProjectPackage& package,
                                                        const VoiceoverPlan& plan,
                                                        std::optional<double> limit,
                                                        const VoiceoverStudio::ProgressHandler& progress,
                                                        std::stop_token stop) {
  std::unique_ptr<SpeechSynthesizer> synthesizer = makeEspeakSynthesizer();
  const VoiceoverStudio studio(client(key), package, *synthesizer);
  auto spoken = studio.generate(plan, limit, progress, stop);
  if (!spoken) return std::unexpected(JobFailure(spoken.error().error.message()));
  return std::move(*spoken);
}

JobFailure analysisFailure(AnalysisError error) {
  if (error == AnalysisError::cancelled) return JobFailure::cancelled();
  return JobFailure(std::string(message(error)));
}

std::expected<std::vector<FaceSample>, JobFailure> faces(const std::filesystem::path& movie, double every,
                                                         const FractionHandler& progress,
                                                         std::stop_token stop) {
  auto found = FaceAnalyzer::faces(
      movie, every,
      [&](double f) {
        if (progress) progress(f);
      },
      stop);
  if (!found) return std::unexpected(analysisFailure(found.error()));
  return std::move(*found);
}

std::expected<std::vector<double>, JobFailure> sceneChanges(const std::filesystem::path& movie, double every,
                                                            const FractionHandler& progress,
                                                            std::stop_token stop) {
  auto changes = SceneChangeAnalyzer::changes(
      movie, every,
      [&](double f) {
        if (progress) progress(f);
      },
      stop);
  if (!changes) return std::unexpected(analysisFailure(changes.error()));
  return std::move(*changes);
}

std::expected<SensitiveScan, JobFailure> scan(const DemoProject& project, const ProjectPackage& package,
                                              std::span<const std::uint8_t> fingerprintKey,
                                              const SensitiveScanOptions& options,
                                              const FractionHandler& progress, std::stop_token stop) {
  const RedactionScanner::Options scanner{options.checksPerSecond,   options.fullScanInterval,
                                          options.minimumTextHeight, options.busyInterval,
                                          options.maxConcurrency,    options.minimumChunk};
  auto scanned = RedactionScanner::scan(
      project, package, fingerprintKey, scanner,
      [&](double f) {
        if (progress) progress(f);
      },
      stop);
  if (!scanned) {
    if (scanned.error().kind() == RedactionScanError::Kind::cancelled)
      return std::unexpected(JobFailure::cancelled());
    return std::unexpected(JobFailure(scanned.error().message()));
  }
  return SensitiveScan{std::move(scanned->tracks), std::move(scanned->info)};
}

std::expected<std::filesystem::path, JobFailure> exportMovie(
    const DemoProject& project, const ProjectPackage& package, const std::filesystem::path& destination,
    const std::function<void(const ExportProgress&)>& progress, std::stop_token stop) {
  auto exporter = Exporter::make(project, package, project.export_);
  if (!exporter) return std::unexpected(JobFailure(exporter.error().message()));
  // Only the model's end stops an export: the exporter then ends at its next frame.
  const std::stop_callback cancel(stop, [&exporter] { (*exporter)->cancel(); });
  auto written = (*exporter)->exportTo(destination, [&](const ExportProgress& p) {
    if (progress) progress(p);
  });
  if (!written) {
    const ExportError* error = written.error().as<ExportError>();
    if (error && error->kind() == ExportError::Kind::cancelled && stop.stop_requested()) {
      return std::unexpected(JobFailure::cancelled());
    }
    return std::unexpected(JobFailure(written.error().message()));
  }
  return std::move(*written);
}

}  // namespace

JobServices completed(JobServices given) {
  if (!given.transcribe) given.transcribe = transcribe;
  if (!given.beatLabeler) given.beatLabeler = beatLabeler;
  if (!given.fingerprintKey) given.fingerprintKey = fingerprintKey;
  if (!given.accountVoices) given.accountVoices = accountVoices;
  if (!given.speakVoiceover) given.speakVoiceover = speakVoiceover;
  if (!given.faces) given.faces = faces;
  if (!given.sceneChanges) given.sceneChanges = sceneChanges;
  if (!given.scan) given.scan = scan;
  if (!given.exportMovie) given.exportMovie = exportMovie;
  return given;
}

}  // namespace vx::JobDefaults
