#pragma once
// The error of every speech-service operation, with the sentence the user reads unchanged.

#include <string>
#include <utility>

namespace vx {

class VoiceError {
 public:
  enum class Kind {
    // The service answered with a status it has no case for.
    http,
    // No answer: no connection, a time-out, a cancelled request; also a keyring write that failed.
    network,
    // A service voice was chosen and no key is stored.
    missingAPIKey,
    // 401 or 403.
    unauthorized,
    // 429.
    quotaExceeded,
    // A successful answer without audio, or no HTTP answer at all.
    emptyResponse,
    // A voice id that could change the request's address; refused before any request.
    invalidArguments,
    // A voice or model list that does not decode; the detail is the decoder's description.
    decodingFailed,
  };

  static VoiceError http(int status, std::string body) { return VoiceError(Kind::http, std::move(body), status); }
  static VoiceError network(std::string detail) { return VoiceError(Kind::network, std::move(detail)); }
  static VoiceError missingAPIKey() { return VoiceError(Kind::missingAPIKey); }
  static VoiceError unauthorized() { return VoiceError(Kind::unauthorized); }
  static VoiceError quotaExceeded() { return VoiceError(Kind::quotaExceeded); }
  static VoiceError emptyResponse() { return VoiceError(Kind::emptyResponse); }
  static VoiceError invalidArguments(std::string detail) { return VoiceError(Kind::invalidArguments, std::move(detail)); }
  static VoiceError decodingFailed(std::string detail) { return VoiceError(Kind::decodingFailed, std::move(detail)); }

  Kind kind() const { return kind_; }
  int status() const { return status_; }
  // The body of `http`, the detail of `network`, `invalidArguments` and `decodingFailed`.
  const std::string& detail() const { return detail_; }
  // "ElevenLabs returned 500: " and the body's first 200 characters; "Could not reach ElevenLabs: "
  // and the detail; and so on.
  std::string message() const;

  bool operator==(const VoiceError&) const = default;

 private:
  explicit VoiceError(Kind kind, std::string detail = {}, int status = 0)
      : kind_(kind), detail_(std::move(detail)), status_(status) {}

  Kind kind_;
  std::string detail_;
  int status_ = 0;
};

}  // namespace vx
