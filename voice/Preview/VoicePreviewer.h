#pragma once
// Hearing a service voice before a whole voiceover is generated: one fixed sample sentence, spoken
// once per voice and kept in memory, so that a second preview of the voice costs no request.
//
// play() blocks while the sample is fetched, so callers run it off the main thread; every member
// may be called from any thread.

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/Project/VoiceSettings.h"
#include "voice/Service/VoiceError.h"

namespace vx {

class AudioPlayer;
class HTTPSession;

class VoicePreviewError {
 public:
  enum class Kind { service, playback };
  VoicePreviewError(VoiceError error) : kind_(Kind::service), service_(std::move(error)) {}
  static VoicePreviewError playback(std::string detail) { return VoicePreviewError(std::move(detail)); }

  Kind kind() const { return kind_; }
  const std::optional<VoiceError>& serviceError() const { return service_; }
  std::string message() const;

 private:
  explicit VoicePreviewError(std::string detail) : kind_(Kind::playback), detail_(std::move(detail)) {}
  Kind kind_;
  std::optional<VoiceError> service_;
  std::string detail_;
};

class VoicePreviewer {
 public:
  static constexpr std::string_view sampleText =
      "Here's how it works. I'll walk you through it in just a few seconds.";

  VoicePreviewer(std::shared_ptr<HTTPSession> session, std::unique_ptr<AudioPlayer> player,
                 std::string baseURL);
  ~VoicePreviewer();

  // Stops any sample, then plays `voiceID`'s sample: from the cache when there is one (whatever the
  // key and settings), else spoken by the service with `settings` (the default voice settings when
  // absent) and cached once it decodes as audio. Returns once playback has started.
  std::expected<void, VoicePreviewError> play(const std::string& voiceID, const std::string& apiKey,
                                              std::optional<VoiceSettings> settings = std::nullopt,
                                              std::stop_token stop = {});
  void stop();
  void clearCache();

  std::optional<std::string> playingVoiceID() const;
  bool isCached(const std::string& voiceID) const;

 private:
  std::shared_ptr<HTTPSession> session_;
  std::unique_ptr<AudioPlayer> player_;
  std::string baseURL_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> cache_;
  std::optional<std::string> playingVoiceID_;
};

}  // namespace vx
