#include "voice/Service/ElevenLabsClient.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "platform/net/HTTPSession.h"
#include "platform/net/URLPolicy.h"
#include "voice/Service/ValidUTF8.h"

namespace vx {
namespace {

ElevenVoice builtIn(std::string id, std::string name, std::string description, std::string accent,
                    std::string useCase) {
  ElevenVoice v;
  v.voiceID = std::move(id);
  v.name = std::move(name);
  v.description = std::move(description);
  v.labels = std::map<std::string, std::string>{{"accent", std::move(accent)}, {"use_case", std::move(useCase)}};
  return v;
}

}  // namespace

const std::string& ElevenLabsClient::defaultBaseURL() {
  static const std::string url = "https://api.elevenlabs.io/v1";
  return url;
}

const std::vector<ElevenVoice>& ElevenLabsClient::builtInVoices() {
  static const std::vector<ElevenVoice> voices = {
      builtIn("60r61Qqf9WmpUt3fhHGT", "Rowan", "Calm, even narration.", "American", "narration"),
      builtIn("TxGEqnHWrfWFTfGW9XjX", "Josh", "Warm and conversational.", "American", "demos"),
      builtIn("EXAVITQu4vr4xnSDxMaL", "Bella", "Bright and friendly.", "American", "product"),
      builtIn("ErXwobaYiN019PkySvjV", "Antoni", "Measured, documentary tone.", "American", "explainer"),
      builtIn("ThT5KcBeYPX3keUQqHPh", "Dorothy", "British, clear diction.", "British", "tutorial"),
  };
  return voices;
}

VoiceSettings ElevenLabsClient::defaultVoiceSettings() {
  VoiceSettings s;
  s.voiceID = builtInVoices().front().voiceID;
  s.voiceName = builtInVoices().front().name;
  s.modelID = std::string(kDefaultModelID);
  s.stability = 0.5;
  s.similarityBoost = 0.75;
  s.style = 0.15;
  s.speed = 1.0;
  s.useSpeakerBoost = true;
  return s;
}

bool ElevenLabsClient::isValidVoiceID(std::string_view voiceID) {
  if (voiceID.empty() || voiceID.size() > kMaximumVoiceIDLength) return false;
  for (char c : voiceID) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

ElevenLabsClient::ElevenLabsClient(std::string apiKey, std::string baseURL, std::shared_ptr<HTTPSession> session)
    : apiKey_(std::move(apiKey)), baseURL_(std::move(baseURL)), session_(std::move(session)) {}

std::expected<std::string, VoiceError> ElevenLabsClient::perform(std::string_view method,
                                                                 std::span<const std::string_view> path,
                                                                 std::string_view accept, std::optional<std::string> body,
                                                                 std::stop_token stop) const {
  if (!URLPolicy::isAllowedBase(baseURL_)) {
    return std::unexpected(VoiceError::network("the service address is not a secure https:// address"));
  }
  if (!session_) return std::unexpected(VoiceError::network("no network session"));
  HTTPRequest request;
  request.method = std::string(method);
  request.url = URLPolicy::appendingPathComponents(baseURL_, path);
  request.headers.emplace_back("xi-api-key", apiKey_);
  request.headers.emplace_back("Accept", std::string(accept));
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
  }
  request.timeout = kRequestTimeout;

  auto response = session_->perform(request, stop);
  if (!response) return std::unexpected(VoiceError::network(response.error().message()));
  const int status = response->status;
  if (status >= 200 && status <= 299) return std::move(response->body);
  if (status == 401 || status == 403) return std::unexpected(VoiceError::unauthorized());
  if (status == 429) return std::unexpected(VoiceError::quotaExceeded());
  if (status == 0) return std::unexpected(VoiceError::emptyResponse());
  return std::unexpected(VoiceError::http(status, isValidUTF8(response->body) ? std::move(response->body) : std::string()));
}

std::expected<std::vector<ElevenVoice>, VoiceError> ElevenLabsClient::voices(std::stop_token stop) const {
  static constexpr std::array<std::string_view, 1> path = {"voices"};
  auto body = perform("GET", path, "application/json", std::nullopt, stop);
  if (!body) return std::unexpected(body.error());
  struct Envelope {
    std::vector<ElevenVoice> voices;
    static Envelope decode(const JSONReader& r) { return {r.required<std::vector<ElevenVoice>>("voices")}; }
    void encode(JSONWriter& w) const { w.set("voices", voices); }
  };
  auto envelope = decodeJSON<Envelope>(*body);
  if (!envelope) return std::unexpected(VoiceError::decodingFailed(envelope.error().describe()));
  return std::move(envelope->voices);
}

std::expected<std::vector<ElevenModel>, VoiceError> ElevenLabsClient::models(std::stop_token stop) const {
  static constexpr std::array<std::string_view, 1> path = {"models"};
  auto body = perform("GET", path, "application/json", std::nullopt, stop);
  if (!body) return std::unexpected(body.error());
  auto all = decodeJSON<std::vector<ElevenModel>>(*body);
  if (!all) return std::unexpected(VoiceError::decodingFailed(all.error().describe()));
  std::vector<ElevenModel> speaking;
  for (auto& model : *all)
    if (model.canDoTextToSpeech.value_or(true)) speaking.push_back(std::move(model));
  return speaking;
}

std::expected<bool, VoiceError> ElevenLabsClient::validateKey(std::stop_token stop) const {
  auto list = voices(stop);
  if (!list) return std::unexpected(list.error());
  return true;
}

std::expected<std::string, VoiceError> ElevenLabsClient::synthesize(std::string_view text, const VoiceSettings& settings,
                                                                    std::stop_token stop) const {
  if (!isValidVoiceID(settings.voiceID)) {
    return std::unexpected(VoiceError::invalidArguments(
        "The voice id must be 1–64 letters, digits, \"-\" or \"_\"."));
  }
  nlohmann::json body = {
      {"text", std::string(text)},
      {"model_id", settings.modelID},
      {"voice_settings",
       {{"stability", settings.stability},
        {"similarity_boost", settings.similarityBoost},
        {"style", settings.style},
        {"use_speaker_boost", settings.useSpeakerBoost},
        {"speed", settings.speed}}},
  };
  std::string encoded;
  try {
    encoded = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::unexpected(VoiceError::invalidArguments("The line's text is not valid UTF-8 text."));
  }
  const std::array<std::string_view, 2> path = {"text-to-speech", settings.voiceID};
  auto audio = perform("POST", path, "audio/mpeg", std::move(encoded), stop);
  if (!audio) return std::unexpected(audio.error());
  if (audio->empty()) return std::unexpected(VoiceError::emptyResponse());
  return audio;
}

}  // namespace vx
