#pragma once
// The decisions of the enhancement chain's stages, made from block envelopes of the whole
// recording (so that the samples themselves can stream): pause softening, the voice presence of the
// isolation blend and speech levelling give per-block gains; the look-ahead limiter runs on the
// samples as a stream.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/dsp/Biquad.h"
#include "platform/media/AudioFileReader.h"

namespace vx::EnhancementStages {

// Block lengths: 20 ms for the noise floor, 10 ms for pauses and presence, 50 ms for levelling.
std::int64_t noiseFloorBlock(double sampleRate);
std::int64_t pauseBlock(double sampleRate);
std::int64_t levelBlock(double sampleRate);

// The clarity equaliser: a 2.5 dB cut around 250 Hz (Q 1), then a 2 dB boost around 3 kHz (Q 0.6).
struct ClarityFilters {
  dsp::BiquadCoefficients cut, boost;
};
ClarityFilters clarityFilters(double sampleRate);

// The level of the room between words, from an ascending list of block levels.
float roomLevel(std::span<const float> sorted);
// The tenth percentile of a 20 ms envelope; 0 without blocks.
float noiseFloor(std::vector<float> envelope);

// Block gains that lower pauses by `depthDB`; none when nothing is to change.
std::optional<std::vector<float>> pauseGains(std::span<const float> envelope, double depthDB);
// How present the voice is per 10 ms block of the isolated signal's first channel, 0…1; none when
// the signal is silent.
std::optional<std::vector<float>> voicePresence(std::span<const float> envelope);

struct LevelPlan {
  float base = 1;  // linear
  std::vector<float> gains;
};
// The levelling of a 50 ms envelope towards `targetDB` with at most `maximumGainDB`; with `smooth`
// the gain rides block by block. None when there is no speech (gain 1, nothing changes).
std::optional<LevelPlan> levelPlan(std::span<const float> envelope, double targetDB, double maximumGainDB,
                                   bool smooth);

// The look-ahead peak limiter as a stream; its output is delayed by the look-ahead and the total
// output equals the total input.
class Limiter {
 public:
  Limiter(double sampleRate, int channels, float ceiling);
  void push(const PlanarAudio& block, PlanarAudio& out);
  void finish(PlanarAudio& out);

 private:
  void emit(std::int64_t count, PlanarAudio& out);
  std::int64_t lookAhead_;
  float release_, ceiling_;
  PlanarAudio pending_;
  std::vector<float> envelope_;  // q of the pending frames
  float gain_ = 1;
};

}  // namespace vx::EnhancementStages
