#include "render/Audio/BlockEnvelope.h"

#include <algorithm>
#include <cmath>

namespace vx::BlockEnvelope {

Accumulator::Accumulator(int channels, std::int64_t blockLength, bool firstChannelOnly)
    : channels_(firstChannelOnly ? 1 : channels),
      blockLength_(std::max<std::int64_t>(1, blockLength)),
      sums_(static_cast<std::size_t>(channels_), 0.0) {}

void Accumulator::add(const PlanarAudio& block) {
  if (block.empty()) return;
  const auto frames = static_cast<std::int64_t>(block[0].size());
  std::int64_t at = 0;
  while (at < frames) {
    const std::int64_t n = std::min(frames - at, blockLength_ - filled_);
    for (int c = 0; c < channels_; ++c) {
      const float* x = block[static_cast<std::size_t>(c)].data() + at;
      double s = 0;
      for (std::int64_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
      sums_[static_cast<std::size_t>(c)] += s;
    }
    filled_ += n;
    at += n;
    if (filled_ == blockLength_) closeBlock();
  }
}

void Accumulator::closeBlock() {
  double total = 0;
  for (double& s : sums_) {
    total += std::sqrt(s / static_cast<double>(filled_));
    s = 0;
  }
  envelope_.push_back(static_cast<float>(total / channels_));
  filled_ = 0;
}

std::vector<float> Accumulator::finish() {
  if (filled_ > 0) closeBlock();
  return std::move(envelope_);
}

std::vector<float> of(std::span<const std::span<float>> channels, std::int64_t blockLength) {
  if (channels.empty()) return {};
  Accumulator accumulator(static_cast<int>(channels.size()), blockLength);
  PlanarAudio block(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) block[c].assign(channels[c].begin(), channels[c].end());
  accumulator.add(block);
  return accumulator.finish();
}

float gainAt(std::span<const float> gains, std::int64_t blockLength, std::int64_t i) {
  const auto blocks = static_cast<std::int64_t>(gains.size());
  const double t = static_cast<double>(i) / static_cast<double>(blockLength) - 0.5;
  const std::int64_t j = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(t)), 0, blocks - 1);
  const std::int64_t k = std::min(j + 1, blocks - 1);
  const float a = gains[static_cast<std::size_t>(j)], b = gains[static_cast<std::size_t>(k)];
  return a + (b - a) * static_cast<float>(std::clamp(t - static_cast<double>(j), 0.0, 1.0));
}

void apply(PlanarAudio& block, std::int64_t start, std::span<const float> gains, std::int64_t blockLength) {
  if (block.empty() || gains.empty()) return;
  const std::size_t frames = block[0].size();
  for (std::size_t i = 0; i < frames; ++i) {
    const float g = gainAt(gains, blockLength, start + static_cast<std::int64_t>(i));
    for (auto& channel : block) channel[i] *= g;
  }
}

float decile(std::span<const float> sorted, int numerator) {
  if (sorted.empty()) return 0;
  const std::size_t index = std::min(sorted.size() * static_cast<std::size_t>(numerator) / 10, sorted.size() - 1);
  return sorted[index];
}

double decibels(double linear) { return linear <= 1e-9 ? -120.0 : 20.0 * std::log10(linear); }

}  // namespace vx::BlockEnvelope
