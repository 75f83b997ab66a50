#pragma once
// The speech service's API key in the user's keyring (never in a settings file or a project): one
// item, service "com.vexmara.elevenlabs", account "api-key".

#include <expected>
#include <optional>
#include <string>

#include "voice/Service/VoiceError.h"

namespace vx {

class SecretStore;
struct SecretQuery;

class VoiceCredentials {
 public:
  static constexpr std::string_view kService = "com.vexmara.elevenlabs";
  static constexpr std::string_view kAccount = "api-key";

  // Callable from any thread; the store must outlive this.
  explicit VoiceCredentials(SecretStore& store) : store_(store) {}

  // Stores `key` unchanged, replacing the stored key in the same call; on failure the earlier key is
  // still there and the error is `network` with "keyring write failed (…)". There is no clear-text
  // fallback where no keyring answers.
  std::expected<void, VoiceError> save(const std::string& key) const;
  // The stored key; nothing when none is stored, the keyring cannot be read, or what is stored is
  // empty or not UTF-8 text.
  std::optional<std::string> load() const;
  // Deletes the stored key; nothing stored, or no keyring, is no error.
  void clear() const;

  static SecretQuery query();

 private:
  SecretStore& store_;
};

}  // namespace vx
