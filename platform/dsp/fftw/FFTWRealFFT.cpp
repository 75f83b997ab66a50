// The packed real FFT on FFTW's single-precision r2c and c2r transforms.
#include <fftw3.h>

#include <algorithm>
#include <mutex>

#include "platform/dsp/RealFFT.h"

namespace vx::dsp {

namespace {
// FFTW's planner is not thread-safe (only executing a plan is); every plan is made and destroyed
// under this lock.
std::mutex& plannerLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

struct RealFFT::Plans {
  float* samples = nullptr;
  fftwf_complex* spectrum = nullptr;
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;

  ~Plans() {
    std::lock_guard guard(plannerLock());
    if (forward) fftwf_destroy_plan(forward);
    if (inverse) fftwf_destroy_plan(inverse);
    fftwf_free(samples);
    fftwf_free(spectrum);
  }
};

std::unique_ptr<RealFFT> RealFFT::make(int size) {
  if (size < 4 || (size & (size - 1)) != 0) return nullptr;
  auto plans = std::make_unique<Plans>();
  std::lock_guard guard(plannerLock());
  plans->samples = fftwf_alloc_real(static_cast<std::size_t>(size));
  plans->spectrum = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
  if (!plans->samples || !plans->spectrum) return nullptr;
  // Estimated plans: measuring would cost more than the few thousand transforms of one file save.
  plans->forward = fftwf_plan_dft_r2c_1d(size, plans->samples, plans->spectrum, FFTW_ESTIMATE);
  plans->inverse = fftwf_plan_dft_c2r_1d(size, plans->spectrum, plans->samples, FFTW_ESTIMATE);
  if (!plans->forward || !plans->inverse) return nullptr;
  return std::unique_ptr<RealFFT>(new RealFFT(size, std::move(plans)));
}

RealFFT::RealFFT(int size, std::unique_ptr<Plans> plans) : size_(size), plans_(std::move(plans)) {}
RealFFT::~RealFFT() = default;

void RealFFT::forward(std::span<const float> input, std::span<float> re, std::span<float> im) {
  const int half = size_ / 2;
  std::copy_n(input.begin(), size_, plans_->samples);
  fftwf_execute(plans_->forward);
  const fftwf_complex* x = plans_->spectrum;
  re[0] = 2 * x[0][0];
  im[0] = 2 * x[half][0];
  for (int b = 1; b < half; ++b) {
    re[b] = 2 * x[b][0];
    im[b] = 2 * x[b][1];
  }
}

void RealFFT::inverse(std::span<const float> re, std::span<const float> im, std::span<float> output) {
  const int half = size_ / 2;
  fftwf_complex* x = plans_->spectrum;
  x[0][0] = re[0];
  x[0][1] = 0;
  x[half][0] = im[0];
  x[half][1] = 0;
  for (int b = 1; b < half; ++b) {
    x[b][0] = re[b];
    x[b][1] = im[b];
  }
  fftwf_execute(plans_->inverse);
  std::copy_n(plans_->samples, size_, output.begin());
}

}  // namespace vx::dsp
