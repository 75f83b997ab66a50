#include "render/Audio/AudioEnhancer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Util/CheckedMath.h"
#include "platform/dsp/Biquad.h"
#include "render/Audio/BlockEnvelope.h"
#include "render/Audio/EnhancementStages.h"

namespace vx {

namespace {

std::int64_t truncated(double value) { return CheckedMath::clampToInt64(value, -1'000'000, 1'000'000); }

std::int64_t framesOf(AudioEnhancer::Channels channels) {
  return channels.empty() ? 0 : static_cast<std::int64_t>(channels[0].size());
}

PlanarAudio copyOf(AudioEnhancer::Channels channels) {
  PlanarAudio planar(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) planar[c].assign(channels[c].begin(), channels[c].end());
  return planar;
}

void applyGains(AudioEnhancer::Channels channels, std::span<const float> gains, std::int64_t blockLength) {
  for (std::int64_t i = 0; i < framesOf(channels); ++i) {
    const float g = BlockEnvelope::gainAt(gains, blockLength, i);
    for (auto channel : channels) channel[static_cast<std::size_t>(i)] *= g;
  }
}

}  // namespace

AudioEnhancer::Settings::Settings(double highPassHz, double noiseReduction, bool voiceClarity, bool normalize,
                                  double targetSpeechDB, double maximumGainDB, double ceilingDB)
    : highPassHz(highPassHz),
      noiseReduction(std::isnan(noiseReduction) ? 0 : std::clamp(noiseReduction, 0.0, 1.0)),
      voiceClarity(voiceClarity),
      normalize(normalize),
      targetSpeechDB(targetSpeechDB),
      maximumGainDB(maximumGainDB),
      ceilingDB(ceilingDB),
      usesVoiceIsolation(true) {}

std::string AudioEnhancer::Settings::cacheToken() const {
  return fmt::format("v8_{}_{}_{}_{}_{}_{}_{}_{}", truncated(highPassHz),
                     CheckedMath::roundToInt64(noiseReduction * 100, -1'000'000, 1'000'000),
                     voiceClarity ? "c" : "-", normalize ? "n" : "-", usesVoiceIsolation ? "iso" : "flt",
                     truncated(targetSpeechDB), truncated(maximumGainDB), truncated(ceilingDB));
}

std::string AudioEnhancer::EnhanceError::message() const {
  switch (kind_) {
    case Kind::unreadable:
      return "Could not read the audio track: " + detail_;
    case Kind::empty:
      return "The audio track is empty.";
    case Kind::unwritable:
      return "Could not write the enhanced audio: " + detail_;
    case Kind::cancelled:
      return "Audio enhancement was cancelled.";
  }
  return "";
}

std::string AudioEnhancer::enhancedName(std::string_view fileName, const Settings& settings) {
  return std::filesystem::path(fileName).stem().string() + "-enhanced-" + settings.cacheToken() + ".m4a";
}

float AudioEnhancer::noiseFloor(Channels channels, double sampleRate) {
  return EnhancementStages::noiseFloor(BlockEnvelope::of(channels, EnhancementStages::noiseFloorBlock(sampleRate)));
}

void AudioEnhancer::highPass(Channels channels, double sampleRate, double cornerHz) {
  if (!(cornerHz > 0)) return;
  for (auto channel : channels) dsp::BiquadFilter(dsp::BiquadCoefficients::highPass(cornerHz, sampleRate)).process(channel);
}

void AudioEnhancer::clarity(Channels channels, double sampleRate) {
  const auto filters = EnhancementStages::clarityFilters(sampleRate);
  for (auto channel : channels) {
    dsp::BiquadFilter(filters.cut).process(channel);
    dsp::BiquadFilter(filters.boost).process(channel);
  }
}

void AudioEnhancer::softenPauses(Channels channels, double sampleRate, double depthDB) {
  const std::int64_t block = EnhancementStages::pauseBlock(sampleRate);
  if (auto gains = EnhancementStages::pauseGains(BlockEnvelope::of(channels, block), depthDB)) {
    applyGains(channels, *gains, block);
  }
}

float AudioEnhancer::level(Channels channels, double sampleRate, const Settings& settings, bool smooth) {
  const std::int64_t block = EnhancementStages::levelBlock(sampleRate);
  const auto plan = EnhancementStages::levelPlan(BlockEnvelope::of(channels, block), settings.targetSpeechDB,
                                                 settings.maximumGainDB, smooth);
  if (!plan) return 1;
  applyGains(channels, plan->gains, block);
  return plan->base;
}

void AudioEnhancer::limit(Channels channels, double sampleRate, float ceiling) {
  EnhancementStages::Limiter limiter(sampleRate, static_cast<int>(channels.size()), ceiling);
  PlanarAudio out;
  limiter.push(copyOf(channels), out);
  limiter.finish(out);
  for (std::size_t c = 0; c < channels.size(); ++c) std::copy(out[c].begin(), out[c].end(), channels[c].begin());
}

}  // namespace vx

std::size_t std::hash<vx::AudioEnhancer::Settings>::operator()(const vx::AudioEnhancer::Settings& s) const noexcept {
  std::size_t h = std::hash<double>{}(s.highPassHz);
  for (double d : {s.noiseReduction, s.targetSpeechDB, s.maximumGainDB, s.ceilingDB}) h = h * 31 + std::hash<double>{}(d);
  for (bool b : {s.voiceClarity, s.normalize, s.usesVoiceIsolation}) h = h * 31 + b;
  return h;
}
