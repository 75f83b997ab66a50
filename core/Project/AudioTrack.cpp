#include "core/Project/AudioTrack.h"

#include <algorithm>
#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Project/FractionClamp.h"

namespace vx {

AudioTrack::AudioTrack(UUID id, AudioRole role, std::vector<AudioClip> clips, std::optional<double> gain,
                       bool isMuted, bool noiseReduction, double noiseReductionStrength, bool voiceClarity,
                       bool normalize, std::optional<AudioRole> duckedBy, double duckAmount)
    : id(id),
      role(role),
      clips(std::move(clips)),
      gain(gain ? *gain : defaultGain(role)),
      isMuted(isMuted),
      noiseReduction(noiseReduction),
      noiseReductionStrength(clampFraction(noiseReductionStrength)),
      voiceClarity(voiceClarity),
      normalize(normalize),
      duckedBy(duckedBy),
      duckAmount(duckAmount) {}

double AudioTrack::duration() const {
  if (clips.empty()) return 0;
  double latest = clips.front().range().end();
  for (const AudioClip& clip : clips) latest = std::max(latest, clip.range().end());
  return latest;
}

AudioTrack AudioTrack::decode(const JSONReader& r) {
  AudioTrack t;
  const std::optional<UUID> id = r.optional<UUID>("id");
  t.id = id ? *id : UUID::random();
  t.role = r.required<AudioRole>("role");
  t.clips = r.value<std::vector<AudioClip>>("clips", {});
  t.gain = r.value<double>("gain", defaultGain(t.role));
  t.isMuted = r.value<bool>("isMuted", false);
  t.noiseReduction = r.value<bool>("noiseReduction", false);
  t.noiseReductionStrength =
      clampFraction(r.value<double>("noiseReductionStrength", kDefaultNoiseReductionStrength));
  t.voiceClarity = r.value<bool>("voiceClarity", false);
  t.normalize = r.value<bool>("normalize", false);
  t.duckedBy = r.optional<AudioRole>("duckedBy");
  t.duckAmount = r.value<double>("duckAmount", kDefaultDuckAmount);
  return t;
}

void AudioTrack::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("role", role);
  w.set("clips", clips);
  w.set("gain", gain);
  w.set("isMuted", isMuted);
  w.set("noiseReduction", noiseReduction);
  w.set("noiseReductionStrength", noiseReductionStrength);
  w.set("voiceClarity", voiceClarity);
  w.set("normalize", normalize);
  w.set("duckedBy", duckedBy);
  w.set("duckAmount", duckAmount);
}

}  // namespace vx

std::size_t std::hash<vx::AudioTrack>::operator()(const vx::AudioTrack& track) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(track.id);
  combine(seed, ofText(vx::rawValue(track.role)));
  for (const vx::AudioClip& clip : track.clips) combine(seed, std::hash<vx::AudioClip>{}(clip));
  combine(seed, ofDouble(track.gain));
  combine(seed, track.isMuted);
  combine(seed, track.noiseReduction);
  combine(seed, ofDouble(track.noiseReductionStrength));
  combine(seed, track.voiceClarity);
  combine(seed, track.normalize);
  combine(seed, track.duckedBy ? ofText(vx::rawValue(*track.duckedBy)) : 0);
  combine(seed, ofDouble(track.duckAmount));
  return seed;
}
