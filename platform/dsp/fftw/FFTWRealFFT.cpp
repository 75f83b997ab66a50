// The packed real FFT on FFTW's single-precision r2c and c2r transforms.
#include <fftw3.h>

#include <algorithm>
#include <mutex>

#include "platform/dsp/RealFFT.h"
#include "platform/dsp/fftw/DSPModule.h"
#include "platform/module/Modules.h"

namespace vx::dsp {

namespace {
// FFTW's planner is not thread-safe (only executing a plan is); every plan is made and destroyed
// under this lock.
std::mutex& plannerLock() {
  static std::mutex lock;
  return lock;
}

// The transforms' buffers and plans for one size.
class FFTWPlans final : public RealFFT::Plans {
 public:
  explicit FFTWPlans(int size) : size_(size) {}
  ~FFTWPlans() override {
    std::lock_guard guard(plannerLock());
    if (forward_) fftwf_destroy_plan(forward_);
    if (inverse_) fftwf_destroy_plan(inverse_);
    fftwf_free(samples_);
    fftwf_free(spectrum_);
  }
  FFTWPlans(const FFTWPlans&) = delete;
  FFTWPlans& operator=(const FFTWPlans&) = delete;

  bool plan() {
    std::lock_guard guard(plannerLock());
    samples_ = fftwf_alloc_real(static_cast<std::size_t>(size_));
    spectrum_ = fftwf_alloc_complex(static_cast<std::size_t>(size_ / 2 + 1));
    if (!samples_ || !spectrum_) return false;
    // Estimated plans: measuring would cost more than the few thousand transforms of one file save.
    forward_ = fftwf_plan_dft_r2c_1d(size_, samples_, spectrum_, FFTW_ESTIMATE);
    inverse_ = fftwf_plan_dft_c2r_1d(size_, spectrum_, samples_, FFTW_ESTIMATE);
    return forward_ && inverse_;
  }

  void forward(std::span<const float> input, std::span<float> re, std::span<float> im) override {
    const int half = size_ / 2;
    std::copy_n(input.begin(), size_, samples_);
    fftwf_execute(forward_);
    const fftwf_complex* x = spectrum_;
    re[0] = 2 * x[0][0];
    im[0] = 2 * x[half][0];
    for (int b = 1; b < half; ++b) {
      re[b] = 2 * x[b][0];
      im[b] = 2 * x[b][1];
    }
  }

  void inverse(std::span<const float> re, std::span<const float> im, std::span<float> output) override {
    const int half = size_ / 2;
    fftwf_complex* x = spectrum_;
    x[0][0] = re[0];
    x[0][1] = 0;
    x[half][0] = im[0];
    x[half][1] = 0;
    for (int b = 1; b < half; ++b) {
      x[b][0] = re[b];
      x[b][1] = im[b];
    }
    fftwf_execute(inverse_);
    std::copy_n(samples_, size_, output.begin());
  }

 private:
  int size_;
  float* samples_ = nullptr;
  fftwf_complex* spectrum_ = nullptr;
  fftwf_plan forward_ = nullptr;
  fftwf_plan inverse_ = nullptr;
};

}  // namespace

std::unique_ptr<RealFFT::Plans> makePlans(int size) {
  auto plans = std::make_unique<FFTWPlans>(size);
  if (!plans->plan()) return nullptr;
  return plans;
}

namespace {

constexpr DSPModule kModule{.makePlans = makePlans, .makeStretcher = makeStretcher};

}  // namespace
}  // namespace vx::dsp

VEXMARA_MODULE_ENTRY const vx::dsp::DSPModule* vexmaraDSPModule() { return &vx::dsp::kModule; }
