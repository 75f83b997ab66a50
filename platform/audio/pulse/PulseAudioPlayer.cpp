#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/pulse/PulseModule.h"

namespace vx {
namespace {

// Samples go out in pieces this long, so that a stop is heard within one of them.
constexpr int kPieceMilliseconds = 20;

struct SimpleFree {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};

class PulseAudioPlayer final : public AudioPlayer {
 public:
  explicit PulseAudioPlayer(std::optional<std::string> server) : server_(std::move(server)) {}
  ~PulseAudioPlayer() override { stop(); }

  std::expected<void, AudioError> play(std::shared_ptr<const PlaybackAudio> audio) override {
    stop();
    if (!audio || audio->channels <= 0 || audio->sampleRate <= 0) {
      return std::unexpected(AudioError(AudioError::Kind::streamFailed, "no audio to play"));
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<std::uint32_t>(audio->sampleRate);
    spec.channels = static_cast<std::uint8_t>(std::min(audio->channels, 32));
    int error = 0;
    std::unique_ptr<pa_simple, SimpleFree> stream(pa_simple_new(server_ ? server_->c_str() : nullptr, "Vexmara",
                                                                PA_STREAM_PLAYBACK, nullptr, "Voice preview", &spec,
                                                                nullptr, nullptr, &error));
    if (!stream) return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, pa_strerror(error)));
    playing_ = true;
    worker_ = std::jthread([this, audio = std::move(audio), stream = std::move(stream)](std::stop_token stopToken) mutable {
      const std::size_t piece = static_cast<std::size_t>(audio->sampleRate) * static_cast<std::size_t>(audio->channels) *
                                kPieceMilliseconds / 1000;
      std::size_t at = 0;
      int error = 0;
      while (at < audio->samples.size() && !stopToken.stop_requested()) {
        const std::size_t n = std::min(piece, audio->samples.size() - at);
        if (pa_simple_write(stream.get(), audio->samples.data() + at, n * sizeof(float), &error) < 0) break;
        at += n;
      }
      if (stopToken.stop_requested()) {
        pa_simple_flush(stream.get(), &error);
      } else {
        pa_simple_drain(stream.get(), &error);
      }
      playing_ = false;
    });
    return {};
  }

  void stop() override {
    if (worker_.joinable()) {
      worker_.request_stop();
      worker_.join();
    }
    playing_ = false;
  }

  bool isPlaying() const override { return playing_; }

 private:
  std::optional<std::string> server_;
  std::atomic<bool> playing_{false};
  std::jthread worker_;
};

}  // namespace

std::unique_ptr<AudioPlayer> pulse::makePlayer(std::optional<std::string> server) {
  return std::make_unique<PulseAudioPlayer>(std::move(server));
}

}  // namespace vx
