// The meter's recording through the sound server: the chosen microphone at its own rate and
// channel count, so that each of its channels is measured, not a mix the server made.
#include <algorithm>
#include <mutex>

#include "app/Recorder/MicChannelSource.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/ChannelPower.h"

namespace vx {

namespace {

constexpr std::chrono::microseconds kFragment{20'000};
constexpr int kMaxChannels = 8;
constexpr int kFallbackRate = 48'000;

class PulseMicChannelSource final : public MicChannelSource {
 public:
  explicit PulseMicChannelSource(std::optional<std::string> server) : server_(std::move(server)) {}
  ~PulseMicChannelSource() override { stop(); }

  bool start(const std::optional<std::string>& deviceID) override {
    stop();
    auto devices = makePulseAudioDevices(server_);
    auto sources = devices->sources();
    if (!sources) return false;
    auto microphone = [&](const std::string& name) {
      return std::ranges::find_if(*sources,
                                  [&](const AudioSourceInfo& s) { return s.name == name && !s.isMonitor; });
    };
    auto chosen = deviceID ? microphone(*deviceID) : sources->end();
    if (chosen == sources->end()) {
      auto fallback = devices->defaultInputName();
      if (!fallback || !*fallback) return false;
      chosen = microphone(**fallback);
      if (chosen == sources->end()) return false;
    }
    AudioStreamFormat format;
    format.channels = chosen->channels > 0 ? std::min(chosen->channels, kMaxChannels) : 2;
    format.sampleRate = chosen->sampleRate > 0 ? chosen->sampleRate : kFallbackRate;
    auto capture = makePulseAudioCapture(server_, kFragment);
    // Measured over whole fragments: the server may split a delivery anywhere, and a few frames at
    // the crest of a wave read up to 3 dB louder than the sound is.
    const auto window = static_cast<std::size_t>(format.sampleRate) *
                        static_cast<std::size_t>(format.channels) *
                        static_cast<std::size_t>(kFragment.count()) / 1'000'000;
    gathered_.clear();
    auto started = capture->start(
        AudioSourceChoice::named(chosen->name), format, [this, window](const AudioChunk& chunk) {
          gathered_.insert(gathered_.end(), chunk.samples.begin(), chunk.samples.end());
          if (gathered_.size() < window) return;
          auto powers = ChannelPower::averagePowerDB(AudioChunk{gathered_, chunk.format, chunk.hostTime, 0});
          gathered_.clear();
          if (powers.empty()) return;
          std::lock_guard guard(mutex_);
          powers_ = std::move(powers);
        });
    if (!started) return false;
    capture_ = std::move(capture);
    return true;
  }

  void stop() override {
    if (capture_) capture_->stop();
    capture_.reset();
    std::lock_guard guard(mutex_);
    powers_.clear();
  }

  std::vector<double> averagePowers() const override {
    std::lock_guard guard(mutex_);
    return powers_;
  }

 private:
  const std::optional<std::string> server_;
  std::unique_ptr<AudioCapture> capture_;
  mutable std::mutex mutex_;
  std::vector<double> powers_;
  // The samples of the fragment being gathered; the stream's thread alone touches them while it runs.
  std::vector<float> gathered_;
};

}  // namespace

std::unique_ptr<MicChannelSource> makePulseMicChannelSource(std::optional<std::string> server) {
  return std::make_unique<PulseMicChannelSource>(std::move(server));
}

}  // namespace vx
