#include "render/Audio/SpectralDenoiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/dsp/RealFFT.h"

namespace vx::SpectralDenoiser {

namespace {

constexpr int kRingLength = 8;
constexpr float kInfinity = std::numeric_limits<float>::max();

// Powers of a packed spectrum: re² + im² per bin, and the DC term alone in bin 0.
void powers(std::span<const float> re, std::span<const float> im, std::span<float> p) {
  p[0] = re[0] * re[0];
  for (std::size_t b = 1; b < p.size(); ++b) p[b] = re[b] * re[b] + im[b] * im[b];
}

std::vector<float> hann(int n) {
  std::vector<float> w(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * (1 - std::cos(2 * std::numbers::pi * i / n)));
  return w;
}

}  // namespace

Geometry Geometry::of(std::int64_t count, double sampleRate) {
  Geometry g;
  g.size = sampleRate > 30000 ? 1024 : 512;
  g.hop = g.size / 4;
  g.count = count;
  g.frames = (count + g.size) / g.hop + 1;
  return g;
}

Framer::Framer(Geometry geometry, FrameSink sink) : g_(geometry), sink_(std::move(sink)) {
  buffer_.assign(static_cast<std::size_t>(g_.size), 0.f);
}

void Framer::push(std::span<const float> samples) {
  buffer_.insert(buffer_.end(), samples.begin(), samples.end());
  deliver();
}

void Framer::finish() {
  buffer_.insert(buffer_.end(), static_cast<std::size_t>(g_.size), 0.f);
  deliver();
}

void Framer::deliver() {
  const auto n = static_cast<std::size_t>(g_.size), hop = static_cast<std::size_t>(g_.hop);
  std::size_t at = 0;
  while (next_ < g_.frames && buffer_.size() - at >= n) {
    sink_(next_, std::span<const float>(buffer_.data() + at, n));
    ++next_;
    at += hop;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at));
}

Profiler::Profiler(Geometry geometry) : g_(geometry) {
  energies_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(g_.frames, 0)));
  framer_ = std::make_unique<Framer>(g_, [this](std::int64_t, std::span<const float> frame) {
    double e = 0;
    for (float x : frame) e += static_cast<double>(x) * x;
    energies_.push_back(static_cast<float>(e));
  });
}

Profiler::~Profiler() = default;

void Profiler::pushEnergy(std::span<const float> samples) { framer_->push(samples); }

void Profiler::finishEnergy() {
  framer_->finish();
  framer_.reset();
  const std::int64_t n = g_.size, half = g_.size / 2, padded = g_.count + 2 * n;
  std::vector<std::int64_t> interior;
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(energies_.size()); ++k) {
    if (k * g_.hop >= half && k * g_.hop + n <= padded - half) interior.push_back(k);
  }
  if (interior.empty()) return;
  std::stable_sort(interior.begin(), interior.end(), [&](std::int64_t a, std::int64_t b) {
    return energies_[static_cast<std::size_t>(a)] < energies_[static_cast<std::size_t>(b)];
  });
  const auto m = interior.size();
  const float threshold = energies_[static_cast<std::size_t>(interior[m / 10])] * 0.01f;
  std::vector<std::int64_t> candidates;
  for (std::int64_t k : interior) {
    if (energies_[static_cast<std::size_t>(k)] > threshold) candidates.push_back(k);
  }
  if (candidates.empty()) candidates = interior;
  const std::size_t take = std::min(candidates.size(), std::max<std::size_t>(1, 3 * m / 100));
  quiet_.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take));
  std::sort(quiet_.begin(), quiet_.end());
  energies_ = {};
  fft_ = dsp::RealFFT::make(g_.size);
  profile_.assign(static_cast<std::size_t>(half), 0.0);
  framer_ = std::make_unique<Framer>(g_, [this, window = hann(g_.size), re = std::vector<float>(half),
                                          im = std::vector<float>(half), p = std::vector<float>(half),
                                          scratch = std::vector<float>(g_.size)](
                                             std::int64_t k, std::span<const float> frame) mutable {
    if (!fft_ || !std::binary_search(quiet_.begin(), quiet_.end(), k)) return;
    for (std::size_t i = 0; i < frame.size(); ++i) scratch[i] = frame[i] * window[i];
    fft_->forward(scratch, re, im);
    powers(re, im, p);
    for (std::size_t b = 0; b < p.size(); ++b) profile_[b] += p[b];
    ++used_;
  });
}

void Profiler::pushSpectra(std::span<const float> samples) {
  if (framer_) framer_->push(samples);
}

std::vector<float> Profiler::finishSpectra() {
  if (!framer_ || quiet_.empty()) return {};
  framer_->finish();
  framer_.reset();
  if (used_ == 0) return {};
  std::vector<float> mean(profile_.size());
  for (std::size_t b = 0; b < mean.size(); ++b) mean[b] = static_cast<float>(profile_[b] / static_cast<double>(used_));
  return mean;
}

Stream::Stream(Geometry geometry, std::vector<float> profile, double sampleRate, float strength)
    : g_(geometry), profile_(std::move(profile)) {
  const auto half = static_cast<std::size_t>(g_.size / 2);
  if (!g_.processes() || profile_.size() != half) bypass_ = true;
  if (!bypass_) fft_ = dsp::RealFFT::make(g_.size);
  if (!fft_) {
    bypass_ = true;
    return;
  }
  window_ = hann(g_.size);
  smoothed_ = profile_;
  estimate_ = profile_;
  gains_.assign(half, 1.f);
  smoothedGains_.assign(half, 1.f);
  running_.assign(half, kInfinity);
  ring_.assign(kRingLength, std::vector<float>(half, kInfinity));
  re_.resize(half);
  im_.resize(half);
  scratch_.resize(static_cast<std::size_t>(g_.size));
  subWindow_ = std::max(4, static_cast<int>(0.2 * sampleRate) / g_.hop);
  overSubtraction_ = 1.5f + 2 * strength;
  floor_ = static_cast<float>(std::pow(10.0, -(20.0 * strength + 8.0) / 20.0));
  framer_ = std::make_unique<Framer>(g_, [this](std::int64_t k, std::span<const float> frame) { processFrame(k, frame); });
}

Stream::~Stream() = default;

void Stream::push(std::span<const float> samples, std::vector<float>& out) {
  if (bypass_) {
    out.insert(out.end(), samples.begin(), samples.end());
    return;
  }
  out_ = &out;
  framer_->push(samples);
  out_ = nullptr;
}

void Stream::finish(std::vector<float>& out) {
  if (bypass_) return;
  out_ = &out;
  framer_->finish();
  // Everything up to the channel's end is final once the last frame is in.
  emitUpTo(std::numeric_limits<std::int64_t>::max());
  out_ = nullptr;
}

void Stream::processFrame(std::int64_t k, std::span<const float> frame) {
  const auto n = static_cast<std::size_t>(g_.size), half = n / 2;
  for (std::size_t i = 0; i < n; ++i) scratch_[i] = frame[i] * window_[i];
  fft_->forward(scratch_, re_, im_);
  // P[b] into scratch_'s first half.
  std::span<float> p(scratch_.data(), half);
  powers(re_, im_, p);
  for (std::size_t b = 0; b < half; ++b) {
    smoothed_[b] = 0.2f * p[b] + 0.8f * smoothed_[b];
    running_[b] = std::min(running_[b], smoothed_[b]);
  }
  if (k % subWindow_ == subWindow_ - 1) {
    std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
    ring_.back() = running_;
    for (std::size_t b = 0; b < half; ++b) {
      float m = running_[b];
      for (const auto& entry : ring_) m = std::min(m, entry[b]);
      estimate_[b] = std::min(std::max(1.8f * m, 0.5f * profile_[b]), 4 * profile_[b]);
    }
    std::fill(running_.begin(), running_.end(), kInfinity);
  }
  for (std::size_t b = 0; b < half; ++b) {
    const float g = std::max(floor_, 1 - overSubtraction_ * estimate_[b] / std::max(p[b], 1e-12f));
    gains_[b] = gains_[b] < g ? g : 0.4f * g + 0.6f * gains_[b];
  }
  smoothedGains_ = gains_;
  if (half > 2) {
    for (std::size_t b = 1; b + 1 < half; ++b) {
      smoothedGains_[b] = 0.25f * gains_[b - 1] + 0.5f * gains_[b] + 0.25f * gains_[b + 1];
    }
  }
  re_[0] *= smoothedGains_[0];
  im_[0] *= smoothedGains_[half - 1];
  for (std::size_t b = 1; b < half; ++b) {
    re_[b] *= smoothedGains_[b];
    im_[b] *= smoothedGains_[b];
  }
  fft_->inverse(re_, im_, scratch_);
  const std::int64_t start = k * g_.hop;
  const auto need = static_cast<std::size_t>(start + static_cast<std::int64_t>(n) - accumulatorStart_);
  if (accumulator_.size() < need) accumulator_.resize(need, 0.f);
  const float scale = 1.0f / (2.0f * static_cast<float>(n)) * (2.0f / 3.0f);
  float* y = accumulator_.data() + (start - accumulatorStart_);
  for (std::size_t i = 0; i < n; ++i) y[i] += scratch_[i] * scale * window_[i];
  emitUpTo(start + g_.hop);
}

void Stream::emitUpTo(std::int64_t end) {
  // y[N .. N + count) is the channel; samples before `end` get no further frames.
  end = std::min(end, accumulatorStart_ + static_cast<std::int64_t>(accumulator_.size()));
  if (end <= accumulatorStart_) return;
  const std::int64_t first = std::max<std::int64_t>(accumulatorStart_, g_.size);
  const std::int64_t last = std::min<std::int64_t>(end, g_.size + g_.count);
  if (last > first) {
    const float* y = accumulator_.data() + (first - accumulatorStart_);
    out_->insert(out_->end(), y, y + (last - first));
  }
  accumulator_.erase(accumulator_.begin(), accumulator_.begin() + (end - accumulatorStart_));
  accumulatorStart_ = end;
}

void process(std::span<float> samples, double sampleRate, float strength) {
  const Geometry g = Geometry::of(static_cast<std::int64_t>(samples.size()), sampleRate);
  if (!g.processes()) return;
  Profiler profiler(g);
  profiler.pushEnergy(samples);
  profiler.finishEnergy();
  if (!profiler.needsSpectra()) return;
  profiler.pushSpectra(samples);
  Stream stream(g, profiler.finishSpectra(), sampleRate, strength);
  std::vector<float> out;
  out.reserve(samples.size());
  stream.push(samples, out);
  stream.finish(out);
  std::copy_n(out.begin(), std::min(out.size(), samples.size()), samples.begin());
}

}  // namespace vx::SpectralDenoiser
