#pragma once
// The client of the ElevenLabs text-to-speech service, used with the user's own key: the account's
// voices, the models, a key check, and one line of text spoken as MPEG audio.
//
// Every call blocks its thread until the answer is in (callers run it off the main thread) and
// stops early when `stop` is requested, which surfaces as `network`. Nothing is retried, nothing is
// logged, and neither the key nor any header ever appears in an error.

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/VoiceSettings.h"
#include "voice/Service/ElevenVoice.h"
#include "voice/Service/VoiceError.h"

namespace vx {

class HTTPSession;

class ElevenLabsClient {
 public:
  static constexpr std::string_view kDefaultModelID = "eleven_multilingual_v2";
  static constexpr std::chrono::seconds kRequestTimeout{120};
  // Longest voice id accepted; the service's own ids are 20 characters.
  static constexpr std::size_t kMaximumVoiceIDLength = 64;

  // The service's REST root for API version 1.
  static const std::string& defaultBaseURL();
  // Five premade voices offered before (or instead of) the account's own list.
  static const std::vector<ElevenVoice>& builtInVoices();
  // The first built-in voice with the default model and tuning.
  static VoiceSettings defaultVoiceSettings();
  // 1 to 64 of A–Z a–z 0–9 "_" "-": anything else could reach into the request's address.
  static bool isValidVoiceID(std::string_view voiceID);

  // `baseURL` must be https:// (or http:// on the loopback interface, for tests); any other address
  // fails every request with `network` before anything is sent.
  ElevenLabsClient(std::string apiKey, std::string baseURL, std::shared_ptr<HTTPSession> session);

  // The account's voices, as the service orders them.
  std::expected<std::vector<ElevenVoice>, VoiceError> voices(std::stop_token stop = {}) const;
  // The models that can speak text (those not marked unable), as the service orders them.
  std::expected<std::vector<ElevenModel>, VoiceError> models(std::stop_token stop = {}) const;
  // True when the voice list can be read with the key; otherwise that call's error.
  std::expected<bool, VoiceError> validateKey(std::stop_token stop = {}) const;
  // `text` spoken with the voice, model and tuning of `settings`: MPEG audio, never empty.
  std::expected<std::string, VoiceError> synthesize(std::string_view text, const VoiceSettings& settings,
                                                    std::stop_token stop = {}) const;

  const std::string& baseURL() const { return baseURL_; }

 private:
  std::expected<std::string, VoiceError> perform(std::string_view method, std::span<const std::string_view> path,
                                                 std::string_view accept, std::optional<std::string> body,
                                                 std::stop_token stop) const;

  std::string apiKey_;
  std::string baseURL_;
  std::shared_ptr<HTTPSession> session_;
};

}  // namespace vx
