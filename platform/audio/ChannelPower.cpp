#include "platform/audio/ChannelPower.h"

#include <cmath>
#include <limits>

namespace vx::ChannelPower {

std::vector<double> averagePowerDB(const AudioChunk& chunk) {
  const std::size_t frames = chunk.frameCount();
  if (frames == 0) return {};
  const auto channels = static_cast<std::size_t>(chunk.format.channels);
  std::vector<double> sums(channels, 0.0);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const float* values = chunk.samples.data() + frame * channels;
    for (std::size_t c = 0; c < channels; ++c) sums[c] += static_cast<double>(values[c]) * values[c];
  }
  for (double& sum : sums) {
    const double meanSquare = sum / static_cast<double>(frames);
    sum = meanSquare > 0 ? 10.0 * std::log10(meanSquare)
                         : (std::isnan(meanSquare) ? meanSquare : -std::numeric_limits<double>::infinity());
  }
  return sums;
}

}  // namespace vx::ChannelPower
