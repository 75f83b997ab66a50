#pragma once
// Second-order IIR sections in transposed direct form II: the coefficient recipes the audio chain
// uses (worked out in double precision, run in single precision) and a filter that carries its
// state from one block to the next.

#include <span>

namespace vx::dsp {

struct BiquadCoefficients {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  bool operator==(const BiquadCoefficients&) const = default;

  // A high-pass at `cornerHz`, α = sin ω / 1.414.
  static BiquadCoefficients highPass(double cornerHz, double sampleRate);
  // A peaking section at `centreHz` with amplitude `a` (10^(dB / 40)) and α = sin ω / `alphaDivisor`.
  static BiquadCoefficients peaking(double centreHz, double sampleRate, double a, double alphaDivisor);
};

class BiquadFilter {
 public:
  explicit BiquadFilter(BiquadCoefficients c) : c_(c) {}
  // Filters in place, going on from where the previous block ended.
  void process(std::span<float> samples);

 private:
  BiquadCoefficients c_;
  float z1_ = 0, z2_ = 0;
};

}  // namespace vx::dsp
