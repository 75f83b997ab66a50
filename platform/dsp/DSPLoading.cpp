// The transforms and the stretcher through the signal-processing module, loaded with the first.
// Without the module neither can be made, as when its set-up fails.

#include <cmath>

#include "platform/dsp/RealFFT.h"
#include "platform/dsp/TimeStretcher.h"
#include "platform/dsp/fftw/DSPModule.h"
#include "platform/module/Modules.h"

namespace vx::dsp {
namespace {

const DSPModule* module() {
  const auto loaded = Modules::loaded<DSPModule>();
  return loaded ? *loaded : nullptr;
}

}  // namespace

std::unique_ptr<RealFFT> RealFFT::make(int size) {
  if (size < 4 || (size & (size - 1)) != 0) return nullptr;
  const DSPModule* loaded = module();
  if (loaded == nullptr) return nullptr;
  std::unique_ptr<Plans> plans = loaded->makePlans(size);
  if (!plans) return nullptr;
  return std::unique_ptr<RealFFT>(new RealFFT(size, std::move(plans)));
}

RealFFT::RealFFT(int size, std::unique_ptr<Plans> plans) : size_(size), plans_(std::move(plans)) {}
RealFFT::~RealFFT() = default;

void RealFFT::forward(std::span<const float> input, std::span<float> re, std::span<float> im) {
  plans_->forward(input, re, im);
}

void RealFFT::inverse(std::span<const float> re, std::span<const float> im, std::span<float> output) {
  plans_->inverse(re, im, output);
}

std::unique_ptr<TimeStretcher> TimeStretcher::make(int sampleRate, int channels, double speed,
                                                   std::int64_t inputFrames) {
  if (sampleRate <= 0 || channels <= 0 || !(speed > 0) || !std::isfinite(speed) || inputFrames < 0) {
    return nullptr;
  }
  const DSPModule* loaded = module();
  if (loaded == nullptr) return nullptr;
  return loaded->makeStretcher(sampleRate, channels, speed, inputFrames);
}

}  // namespace vx::dsp
