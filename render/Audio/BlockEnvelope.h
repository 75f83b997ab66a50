#pragma once
// Block envelopes and per-block gains, the measure and the lever of the enhancement chain. An
// envelope of block length B holds, for each block start 0, B, 2B, … below the frame count, the RMS
// of each channel over the block averaged over the channels. Gains per block reach each sample by
// interpolating between block centres, the same gain on every channel.
//
// Both work block by block on a stream, so that a long recording never has to be in memory.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/AudioFileReader.h"

namespace vx::BlockEnvelope {

// Collects an envelope from consecutive planar blocks of any length.
class Accumulator {
 public:
  // `channels` > 0; `blockLength` ≥ 1. With `firstChannelOnly` only channel 0 counts.
  Accumulator(int channels, std::int64_t blockLength, bool firstChannelOnly = false);
  void add(const PlanarAudio& block);
  // The envelope, the last partial block included.
  std::vector<float> finish();

 private:
  void closeBlock();
  int channels_;
  std::int64_t blockLength_;
  std::vector<double> sums_;
  std::int64_t filled_ = 0;
  std::vector<float> envelope_;
};

// The envelope of whole channels in memory.
std::vector<float> of(std::span<const std::span<float>> channels, std::int64_t blockLength);

// The gain at frame `i` for per-block `gains` of `blockLength`; `gains` is not empty.
float gainAt(std::span<const float> gains, std::int64_t blockLength, std::int64_t i);
// Multiplies `block`, whose first frame is frame `start` of the stream, by the interpolated gains.
void apply(PlanarAudio& block, std::int64_t start, std::span<const float> gains, std::int64_t blockLength);

// The value at index min(⌊count × numerator / 10⌋, count − 1) of an ascending list; 0 when empty.
float decile(std::span<const float> sorted, int numerator);
// 20 × log10(x), or −120 for x ≤ 1e-9.
double decibels(double linear);

}  // namespace vx::BlockEnvelope
