#pragma once
// A real-input FFT of one fixed size in the packed split form the audio chain's arithmetic is
// written for: the forward transform gives twice the plain DFT, with the DC term's real part in
// re[0] and the Nyquist term's real part in im[0]; the inverse of a forward result gives the
// signal times 2N. One object reuses its set-up and scratch for every call; it is not to be shared
// between threads.

#include <memory>
#include <span>

namespace vx::dsp {

class RealFFT {
 public:
  // `size` is a power of two of at least 4; nothing when the set-up cannot be made.
  static std::unique_ptr<RealFFT> make(int size);
  ~RealFFT();
  RealFFT(const RealFFT&) = delete;
  RealFFT& operator=(const RealFFT&) = delete;

  int size() const { return size_; }
  // `input` holds size() samples; `re` and `im` receive size() / 2 values each.
  void forward(std::span<const float> input, std::span<float> re, std::span<float> im);
  // The packed spectrum back to size() samples, unnormalised.
  void inverse(std::span<const float> re, std::span<const float> im, std::span<float> output);

  // The transforms themselves, made by the signal-processing module.
  struct Plans;

 private:
  RealFFT(int size, std::unique_ptr<Plans> plans);
  int size_;
  std::unique_ptr<Plans> plans_;
};

}  // namespace vx::dsp
