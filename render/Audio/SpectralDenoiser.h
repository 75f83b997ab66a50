#pragma once
// The enhancement chain's own noise reduction for one channel: a noise profile from the quietest
// frames, minimum-statistics tracking of the noise, and over-subtracting gains with an instant
// rise and a smoothed fall, in 75 %-overlapped Hann frames.
//
// A channel is processed in two sweeps, so that no recording has to be in memory whole: a
// `Profiler` goes over the channel once to find its quiet frames and once more to average their
// spectra; a `Stream` then denoises it block by block.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vx::dsp {
class RealFFT;
}

namespace vx::SpectralDenoiser {

// The frame layout for a channel of `count` samples: transform size, hop and frame count over the
// channel padded with one transform of zeros at each end.
struct Geometry {
  int size = 0;  // N
  int hop = 0;   // N / 4
  std::int64_t count = 0;
  std::int64_t frames = 0;  // (count + N) / hop + 1

  static Geometry of(std::int64_t count, double sampleRate);
  // Channels of this length or shorter pass unchanged.
  bool processes() const { return count > 2 * static_cast<std::int64_t>(size); }
};

// Cuts a channel, padded with N zeros before and after, into the frames of a geometry.
class Framer {
 public:
  using FrameSink = std::function<void(std::int64_t index, std::span<const float> frame)>;
  Framer(Geometry geometry, FrameSink sink);
  void push(std::span<const float> samples);
  // Pads the end and delivers the remaining frames.
  void finish();

 private:
  void deliver();
  Geometry g_;
  FrameSink sink_;
  std::vector<float> buffer_;
  std::int64_t next_ = 0;  // next frame index; buffer_ starts at its first sample
};

// Finds the noise profile of one channel in two sweeps over it.
class Profiler {
 public:
  explicit Profiler(Geometry geometry);
  ~Profiler();
  // First sweep: frame energies.
  void pushEnergy(std::span<const float> samples);
  void finishEnergy();
  // Whether a second sweep is needed (there are interior frames).
  bool needsSpectra() const { return !quiet_.empty(); }
  // Second sweep: the spectra of the quiet frames.
  void pushSpectra(std::span<const float> samples);
  // The mean power per bin (N / 2 values); empty when the channel has no interior frames.
  std::vector<float> finishSpectra();

 private:
  Geometry g_;
  std::vector<float> energies_;
  std::vector<std::int64_t> quiet_;  // ascending frame indices
  std::vector<double> profile_;
  std::int64_t used_ = 0;
  std::unique_ptr<dsp::RealFFT> fft_;
  std::unique_ptr<Framer> framer_;
};

// Denoises one channel with a known profile; output is exactly as long as the input, delayed.
class Stream {
 public:
  // `profile` from a Profiler; an empty profile, a channel too short or an FFT that cannot be set
  // up pass the samples unchanged.
  Stream(Geometry geometry, std::vector<float> profile, double sampleRate, float strength);
  ~Stream();
  // Appends the samples that are final to `out`.
  void push(std::span<const float> samples, std::vector<float>& out);
  void finish(std::vector<float>& out);

 private:
  void processFrame(std::int64_t k, std::span<const float> frame);
  void emitUpTo(std::int64_t end);

  Geometry g_;
  bool bypass_ = false;
  std::vector<float>* out_ = nullptr;
  std::unique_ptr<dsp::RealFFT> fft_;
  std::unique_ptr<Framer> framer_;
  std::vector<float> window_, profile_, smoothed_, estimate_, gains_, running_, smoothedGains_;
  std::vector<std::vector<float>> ring_;
  std::vector<float> re_, im_, scratch_;
  std::vector<float> accumulator_;  // output samples from accumulatorStart_
  std::int64_t accumulatorStart_ = 0;
  int subWindow_ = 4;
  float overSubtraction_ = 1.5f, floor_ = 0;
};

// The whole channel in memory, in place.
void process(std::span<float> samples, double sampleRate, float strength);

}  // namespace vx::SpectralDenoiser
