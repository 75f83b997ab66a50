#include "render/Audio/EnhancementStages.h"

#include <algorithm>
#include <cmath>

#include "render/Audio/BlockEnvelope.h"

namespace vx::EnhancementStages {

namespace {
// Presence rises within about two blocks and falls over about fifteen; pauses close within two
// blocks and open over about twelve; the riding gain follows speech over about eight blocks.
constexpr float kPresenceAttack = 0.8646647f, kPresenceRelease = 0.064493f;
constexpr float kPauseRise = 0.6321206f, kPauseFall = 0.0799556f;
constexpr float kRide = 0.1175031f;
// A quiet run of this many 10 ms blocks is a pause.
constexpr int kPauseBlocks = 16;

std::int64_t blockOf(double sampleRate, double seconds) {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(seconds * sampleRate));
}

std::vector<float> sorted(std::span<const float> values) {
  std::vector<float> copy(values.begin(), values.end());
  std::sort(copy.begin(), copy.end());
  return copy;
}
}  // namespace

std::int64_t noiseFloorBlock(double sampleRate) { return blockOf(sampleRate, 0.02); }
std::int64_t pauseBlock(double sampleRate) { return blockOf(sampleRate, 0.01); }
std::int64_t levelBlock(double sampleRate) { return blockOf(sampleRate, 0.05); }

ClarityFilters clarityFilters(double sampleRate) {
  return {dsp::BiquadCoefficients::peaking(std::min(250.0, 0.45 * sampleRate), sampleRate, 0.8659643233600653, 2.0),
          dsp::BiquadCoefficients::peaking(std::min(3000.0, 0.45 * sampleRate), sampleRate, 1.1220184543019633, 1.2)};
}

float roomLevel(std::span<const float> levels) {
  if (levels.empty()) return 0;
  const float a = levels[levels.size() / 10] * 0.1f;
  std::vector<float> above;
  for (float v : levels) {
    if (v > a) above.push_back(v);
  }
  std::span<const float> list = above.empty() ? levels : std::span<const float>(above);
  return list[std::min(3 * list.size() / 100, list.size() - 1)];
}

float noiseFloor(std::vector<float> envelope) {
  std::sort(envelope.begin(), envelope.end());
  return BlockEnvelope::decile(envelope, 1);
}

std::optional<std::vector<float>> pauseGains(std::span<const float> envelope, double depthDB) {
  if (envelope.size() <= 20) return std::nullopt;
  const std::vector<float> order = sorted(envelope);
  if (!(order.back() > 1e-7f)) return std::nullopt;
  const float room = std::max(roomLevel(order), 1e-7f);
  const float p70 = order[7 * order.size() / 10];
  if (!(p70 > 8 * room)) return std::nullopt;
  const auto t = static_cast<float>(std::pow(10.0, -depthDB / 20));
  std::vector<float> gains(envelope.size());
  int run = 0;
  float v = 1;
  for (std::size_t j = 0; j < envelope.size(); ++j) {
    float a = envelope[j];
    for (std::size_t k = j + 1; k < std::min(j + 3, envelope.size()); ++k) a = std::max(a, envelope[k]);
    float target = 1;
    if (a >= 2 * room) {
      run = 0;
    } else {
      ++run;
      if (run >= kPauseBlocks) target = t;
    }
    v += (target - v) * (v < target ? kPauseRise : kPauseFall);
    gains[j] = v;
  }
  return gains;
}

std::optional<std::vector<float>> voicePresence(std::span<const float> envelope) {
  if (envelope.empty()) return std::nullopt;
  const std::vector<float> order = sorted(envelope);
  if (!(order.back() > 1e-7f)) return std::nullopt;
  const float g = 0.1f * BlockEnvelope::decile(order, 9);
  std::vector<float> presence(envelope.size());
  float v = 0;
  for (std::size_t j = 0; j < envelope.size(); ++j) {
    const float h = (envelope[j] - 0.5f * g) / std::max(g, 1e-9f);
    const float l = std::clamp(h, 0.f, 1.f);
    const float m = l * l * (3 - 2 * l);
    v += (m - v) * (v < m ? kPresenceAttack : kPresenceRelease);
    presence[j] = v;
  }
  return presence;
}

std::optional<LevelPlan> levelPlan(std::span<const float> envelope, double targetDB, double maximumGainDB,
                                   bool smooth) {
  if (envelope.empty()) return std::nullopt;
  const std::vector<float> order = sorted(envelope);
  const float loudest = order.back();
  if (!(loudest > 1e-6f)) return std::nullopt;
  const float gate = std::max(2 * roomLevel(order), 0.03f * loudest);
  double squares = 0;
  std::size_t speechBlocks = 0;
  for (float e : envelope) {
    if (e > gate) {
      squares += static_cast<double>(e) * e;
      ++speechBlocks;
    }
  }
  if (speechBlocks == 0) return std::nullopt;
  const auto speech = static_cast<float>(std::sqrt(squares / static_cast<double>(speechBlocks)));
  const auto target = static_cast<float>(std::pow(10.0, targetDB / 20));
  const auto cap = static_cast<float>(std::pow(10.0, maximumGainDB / 20));
  LevelPlan plan;
  plan.base = std::min(target / speech, cap);
  plan.gains.assign(envelope.size(), plan.base);
  if (smooth) {
    float r = plan.base;
    for (std::size_t j = 0; j < envelope.size(); ++j) {
      if (envelope[j] > gate) {
        const float want = std::min(std::clamp(target / envelope[j], 0.5f * plan.base, 2 * plan.base), cap);
        r += (want - r) * kRide;
      }
      plan.gains[j] = r;
    }
  }
  return plan;
}

Limiter::Limiter(double sampleRate, int channels, float ceiling)
    : lookAhead_(std::max<std::int64_t>(1, static_cast<std::int64_t>(0.005 * sampleRate))),
      release_(static_cast<float>(std::exp(-1.0 / (0.08 * sampleRate)))),
      ceiling_(ceiling),
      pending_(static_cast<std::size_t>(channels)) {}

void Limiter::push(const PlanarAudio& block, PlanarAudio& out) {
  if (block.empty()) return;
  const std::size_t frames = block[0].size();
  for (std::size_t i = 0; i < frames; ++i) {
    float peak = 0;
    for (std::size_t c = 0; c < block.size(); ++c) {
      pending_[c].push_back(block[c][i]);
      peak = std::max(peak, std::fabs(block[c][i]));
    }
    envelope_.push_back(1.f);
    if (peak > ceiling_) {
      // This frame's reduction starts `lookAhead_` frames early.
      const float need = ceiling_ / peak;
      const auto last = static_cast<std::int64_t>(envelope_.size()) - 1;
      for (std::int64_t h = std::max<std::int64_t>(0, last - lookAhead_); h <= last; ++h) {
        envelope_[static_cast<std::size_t>(h)] = std::min(envelope_[static_cast<std::size_t>(h)], need);
      }
    }
  }
  // Frames at least the look-ahead back get no further reduction.
  emit(static_cast<std::int64_t>(envelope_.size()) - lookAhead_, out);
}

void Limiter::finish(PlanarAudio& out) { emit(static_cast<std::int64_t>(envelope_.size()), out); }

void Limiter::emit(std::int64_t count, PlanarAudio& out) {
  if (count <= 0) return;
  out.resize(pending_.size());
  for (std::int64_t m = 0; m < count; ++m) {
    const float q = envelope_[static_cast<std::size_t>(m)];
    if (q < gain_) {
      gain_ = q;
    } else if (!(q == 1 && gain_ == 1)) {
      gain_ = (1 - release_) * q + release_ * gain_;
    }
    for (std::size_t c = 0; c < pending_.size(); ++c) {
      out[c].push_back(gain_ == 1 ? pending_[c][static_cast<std::size_t>(m)]
                                  : pending_[c][static_cast<std::size_t>(m)] * gain_);
    }
  }
  for (auto& channel : pending_) channel.erase(channel.begin(), channel.begin() + count);
  envelope_.erase(envelope_.begin(), envelope_.begin() + count);
}

}  // namespace vx::EnhancementStages
