// Voice processing through WebRTC's audio processing module (the 0.3 interface): one near-end
// stream, no echo cancellation (there is no far-end signal to cancel against).
#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <fmt/format.h>

#include "platform/audio/VoiceProcessor.h"
#include "platform/audio/webrtc/VoiceProcessingModule.h"
#include "platform/module/Modules.h"

namespace vx {

namespace {

// Level the gain control aims at, in dB below full scale: loud enough for speech, with headroom.
constexpr int kTargetLevelDbfs = 3;
constexpr int kCompressionGainDb = 9;

class WebRTCVoiceProcessor final : public VoiceProcessor {
 public:
  WebRTCVoiceProcessor(std::unique_ptr<webrtc::AudioProcessing> processing, int sampleRate)
      : processing_(std::move(processing)), sampleRate_(sampleRate), config_(sampleRate, 1) {}

  int sampleRate() const override { return sampleRate_; }
  int frameSize() const override { return static_cast<int>(config_.num_frames()); }

  std::expected<void, AudioError> process(std::span<float> frame) override {
    if (frame.size() != config_.num_frames()) {
      return std::unexpected(AudioError(AudioError::Kind::processingUnavailable, "wrong frame size"));
    }
    float* channels[1] = {frame.data()};
    if (const int rc = processing_->ProcessStream(channels, config_, config_, channels); rc != 0) {
      return std::unexpected(
          AudioError(AudioError::Kind::processingUnavailable, fmt::format("error {}", rc)));
    }
    return {};
  }

 private:
  std::unique_ptr<webrtc::AudioProcessing> processing_;
  const int sampleRate_;
  const webrtc::StreamConfig config_;
};

std::unexpected<AudioError> refused(const char* what, int rc) {
  return std::unexpected(
      AudioError(AudioError::Kind::processingUnavailable, fmt::format("{} ({})", what, rc)));
}

std::expected<std::unique_ptr<VoiceProcessor>, AudioError> makeProcessor(
    int sampleRate, const VoiceProcessingSettings& settings) {
  if (sampleRate != 8000 && sampleRate != 16000 && sampleRate != 32000 && sampleRate != 48000) {
    return std::unexpected(
        AudioError(AudioError::Kind::processingUnavailable, fmt::format("unsupported rate {}", sampleRate)));
  }
  std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create());
  if (!processing) return std::unexpected(AudioError(AudioError::Kind::processingUnavailable, "no module"));
  if (const int rc = processing->high_pass_filter()->Enable(settings.highPass); rc != 0) {
    return refused("high-pass filter", rc);
  }
  if (settings.noiseSuppression) {
    if (const int rc = processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh); rc != 0) {
      return refused("noise suppression level", rc);
    }
  }
  if (const int rc = processing->noise_suppression()->Enable(settings.noiseSuppression); rc != 0) {
    return refused("noise suppression", rc);
  }
  if (settings.gainControl) {
    webrtc::GainControl* gain = processing->gain_control();
    // Digital only: the microphone's own volume is the user's to set.
    if (const int rc = gain->set_mode(webrtc::GainControl::kAdaptiveDigital); rc != 0) {
      return refused("gain control mode", rc);
    }
    if (const int rc = gain->set_target_level_dbfs(kTargetLevelDbfs); rc != 0)
      return refused("gain target", rc);
    if (const int rc = gain->set_compression_gain_db(kCompressionGainDb); rc != 0) {
      return refused("gain compression", rc);
    }
    if (const int rc = gain->enable_limiter(true); rc != 0) return refused("gain limiter", rc);
  }
  if (const int rc = processing->gain_control()->Enable(settings.gainControl); rc != 0) {
    return refused("gain control", rc);
  }
  return std::make_unique<WebRTCVoiceProcessor>(std::move(processing), sampleRate);
}

constexpr VoiceProcessingModule kModule{.makeProcessor = makeProcessor};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::VoiceProcessingModule* vexmaraVoiceProcessingModule() { return &vx::kModule; }
