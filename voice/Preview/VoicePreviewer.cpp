#include "voice/Preview/VoicePreviewer.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/media/AudioDecoder.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx {

std::string VoicePreviewError::message() const {
  if (service_) return service_->message();
  return "Couldn't play the voice sample: " + detail_;
}

VoicePreviewer::VoicePreviewer(std::shared_ptr<HTTPSession> session, std::unique_ptr<AudioPlayer> player,
                               std::string baseURL)
    : session_(std::move(session)), player_(std::move(player)), baseURL_(std::move(baseURL)) {}

VoicePreviewer::~VoicePreviewer() { stop(); }

std::expected<void, VoicePreviewError> VoicePreviewer::play(const std::string& voiceID, const std::string& apiKey,
                                                            std::optional<VoiceSettings> settings, std::stop_token stop) {
  this->stop();
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    if (auto found = cache_.find(voiceID); found != cache_.end()) bytes = found->second;
  }
  const bool fetched = bytes.empty();
  if (fetched) {
    VoiceSettings voice = settings.value_or(ElevenLabsClient::defaultVoiceSettings());
    voice.voiceID = voiceID;
    const ElevenLabsClient client(apiKey, baseURL_, session_);
    auto audio = client.synthesize(VoicePreviewer::sampleText, voice, stop);
    if (!audio) return std::unexpected(VoicePreviewError(audio.error()));
    bytes = std::move(*audio);
  }
  auto pcm = std::make_shared<PlaybackAudio>();
  pcm->sampleRate = 48'000;
  pcm->channels = 2;
  auto decoded = decodeAudioBytes(bytes, {pcm->sampleRate, pcm->channels}, [&](std::span<const float> block) {
    pcm->samples.insert(pcm->samples.end(), block.begin(), block.end());
    return true;
  });
  if (!decoded) return std::unexpected(VoicePreviewError::playback(decoded.error().message()));
  if (!decoded->hasAudioTrack || pcm->samples.empty()) {
    return std::unexpected(VoicePreviewError::playback("the sample holds no audio"));
  }
  // Only audio is kept: a page some network put in its place is asked for again next time.
  if (fetched) {
    std::lock_guard lock(mutex_);
    cache_[voiceID] = bytes;
  }
  if (auto started = player_->play(std::move(pcm)); !started) {
    return std::unexpected(VoicePreviewError::playback(started.error().message()));
  }
  std::lock_guard lock(mutex_);
  playingVoiceID_ = voiceID;
  return {};
}

void VoicePreviewer::stop() {
  player_->stop();
  std::lock_guard lock(mutex_);
  playingVoiceID_.reset();
}

void VoicePreviewer::clearCache() {
  std::lock_guard lock(mutex_);
  cache_.clear();
}

std::optional<std::string> VoicePreviewer::playingVoiceID() const {
  std::lock_guard lock(mutex_);
  return playingVoiceID_;
}

bool VoicePreviewer::isCached(const std::string& voiceID) const {
  std::lock_guard lock(mutex_);
  return cache_.contains(voiceID);
}

}  // namespace vx
