#pragma once
// What the signal-processing module (vexmara-dsp.so, with FFTW and Rubber Band) gives the program:
// the transforms behind RealFFT and the stretcher behind TimeStretcher, loaded with the first.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/dsp/RealFFT.h"
#include "platform/dsp/TimeStretcher.h"

namespace vx::dsp {

// One size's transforms, done in place of RealFFT's.
struct RealFFT::Plans {
  virtual ~Plans() = default;
  virtual void forward(std::span<const float> input, std::span<float> re, std::span<float> im) = 0;
  virtual void inverse(std::span<const float> re, std::span<const float> im, std::span<float> output) = 0;
};

// Nothing when the plans cannot be made; `size` is checked by the caller.
std::unique_ptr<RealFFT::Plans> makePlans(int size);
// The arguments are checked by the caller.
std::unique_ptr<TimeStretcher> makeStretcher(int sampleRate, int channels, double speed,
                                             std::int64_t inputFrames);

struct DSPModule {
  static constexpr std::string_view kName = "vexmara-dsp";
  static constexpr const char* kEntry = "vexmaraDSPModule";

  std::unique_ptr<RealFFT::Plans> (*makePlans)(int size);
  std::unique_ptr<TimeStretcher> (*makeStretcher)(int sampleRate, int channels, double speed,
                                                  std::int64_t inputFrames);
};

}  // namespace vx::dsp
