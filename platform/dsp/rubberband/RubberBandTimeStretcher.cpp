// Time stretching through Rubber Band's real-time mode (no study pass, so input can stream), with
// the faster engine and pitch kept.
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "platform/dsp/TimeStretcher.h"
#include "platform/dsp/fftw/DSPModule.h"

namespace vx::dsp {

namespace {

using RubberBand::RubberBandStretcher;

// The most frames handed to the stretcher in one call; larger blocks are cut into pieces.
constexpr std::size_t kChunk = 4096;

class RubberBandTimeStretcher final : public TimeStretcher {
 public:
  RubberBandTimeStretcher(int sampleRate, int channels, double speed, std::int64_t inputFrames)
      : channels_(channels),
        stretcher_(static_cast<std::size_t>(sampleRate), static_cast<std::size_t>(channels),
                   RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
                       RubberBandStretcher::OptionPitchHighConsistency,
                   1.0 / speed, 1.0) {
    outputTotal_ = std::max<std::int64_t>(0, std::llround(static_cast<double>(inputFrames) / speed));
    // Leading silence the stretcher wants, and the delay it puts before the real output.
    const auto pad = static_cast<std::int64_t>(stretcher_.getPreferredStartPad());
    stretcher_.setMaxProcessSize(kChunk);
    toSkip_ = static_cast<std::int64_t>(stretcher_.getStartDelay());
    if (pad > 0) {
      std::vector<std::vector<float>> zeros(static_cast<std::size_t>(channels),
                                            std::vector<float>(static_cast<std::size_t>(pad), 0.f));
      feed(zeros, false);
    }
  }

  void push(const std::vector<std::vector<float>>& planar, bool final) override {
    if (inputEnded_) return;
    feed(planar, final);
    if (final) inputEnded_ = true;
  }

  void pull(std::vector<std::vector<float>>& planar, std::int64_t frames) override {
    planar.assign(static_cast<std::size_t>(channels_), {});
    const std::int64_t want = std::min(frames, outputTotal_ - delivered_);
    if (want <= 0) return;
    std::int64_t got = 0;
    for (auto& channel : planar) channel.resize(static_cast<std::size_t>(want));
    while (got < want) {
      const int ready = stretcher_.available();
      if (ready <= 0) {
        if (inputEnded_) {
          // The stretcher is done but gave a little less than the exact length: silence fills it.
          for (auto& channel : planar) std::fill(channel.begin() + got, channel.end(), 0.f);
          got = want;
        }
        break;
      }
      if (toSkip_ > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(toSkip_, ready));
        discard(n);
        toSkip_ -= static_cast<std::int64_t>(n);
        continue;
      }
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(want - got, ready));
      std::vector<float*> out;
      for (auto& channel : planar) out.push_back(channel.data() + got);
      stretcher_.retrieve(out.data(), n);
      got += static_cast<std::int64_t>(n);
    }
    for (auto& channel : planar) channel.resize(static_cast<std::size_t>(got));
    delivered_ += got;
  }

  bool finished() const override { return delivered_ >= outputTotal_; }

 private:
  void feed(const std::vector<std::vector<float>>& planar, bool final) {
    const std::size_t frames = planar.empty() ? 0 : planar[0].size();
    std::size_t at = 0;
    do {
      const std::size_t n = std::min(frames - at, kChunk);
      std::vector<const float*> in;
      for (const auto& channel : planar) in.push_back(channel.data() + at);
      stretcher_.process(in.data(), n, final && at + n >= frames);
      at += n;
    } while (at < frames);
  }

  void discard(std::size_t n) {
    scratch_.resize(static_cast<std::size_t>(channels_));
    std::vector<float*> out;
    for (auto& channel : scratch_) {
      channel.resize(n);
      out.push_back(channel.data());
    }
    stretcher_.retrieve(out.data(), n);
  }

  int channels_;
  RubberBandStretcher stretcher_;
  std::int64_t outputTotal_ = 0;
  std::int64_t delivered_ = 0;
  std::int64_t toSkip_ = 0;
  bool inputEnded_ = false;
  std::vector<std::vector<float>> scratch_;
};

}  // namespace

std::unique_ptr<TimeStretcher> makeStretcher(int sampleRate, int channels, double speed,
                                             std::int64_t inputFrames) {
  return std::make_unique<RubberBandTimeStretcher>(sampleRate, channels, speed, inputFrames);
}

}  // namespace vx::dsp
