// The enhanced copies of a track's recordings, made once per source version and settings.
#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

#include "render/Audio/AudioMixer.h"
#include "render/Audio/EnhancedCopyName.h"
#include "render/Audio/EnhancementCoordinator.h"

namespace vx {

namespace {
constexpr double kHighPassHz = 100;
constexpr double kTargetSpeechDB = -20, kMaximumGainDB = 24, kCeilingDB = -1;
}  // namespace

AudioEnhancer::Settings AudioMixer::enhancerSettings(const AudioTrack& track) {
  const double strength =
      track.noiseReduction ? (std::isnan(track.noiseReductionStrength) ? 0 : std::clamp(track.noiseReductionStrength, 0.0, 1.0)) : 0;
  return AudioEnhancer::Settings(track.noiseReduction || track.voiceClarity ? kHighPassHz : 0, strength, track.voiceClarity,
                                 track.voiceClarity || track.normalize, kTargetSpeechDB, kMaximumGainDB, kCeilingDB);
}

std::map<std::string, std::string> AudioMixer::enhancedAssets(const AudioTrack& track,
                                                              const std::atomic<bool>* cancelled) const {
  std::map<std::string, std::string> copies;
  if (!track.noiseReduction && !track.voiceClarity && !track.normalize) return copies;
  const AudioEnhancer::Settings settings = enhancerSettings(track);
  std::set<std::string> names;
  for (const AudioClip& clip : track.clips) names.insert(clip.asset);
  EnhancementCoordinator& coordinator = this->coordinator ? *this->coordinator : EnhancementCoordinator::shared();
  for (const std::string& name : names) {
    const std::filesystem::path source = package.assetURL(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) continue;
    const auto fingerprint = EnhancedCopyName::fingerprint(source);
    if (!fingerprint) continue;
    const std::string copy = EnhancedCopyName::of(ProjectPackage::confinedAssetName(name), *fingerprint, settings);
    const std::filesystem::path destination = package.assetDestination(copy);
    auto made = coordinator.ensure(
        destination,
        [source, destination, settings]() -> EnhancementCoordinator::Outcome {
          auto report = AudioEnhancer::enhance(source, destination, settings);
          if (!report) return std::unexpected(report.error());
          return {};
        },
        cancelled);
    if (made) copies.emplace(name, copy);
  }
  return copies;
}

}  // namespace vx
