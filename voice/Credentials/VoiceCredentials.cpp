#include "voice/Credentials/VoiceCredentials.h"

#include "platform/secrets/SecretStore.h"

namespace vx {
namespace {

constexpr std::string_view kSchema = "com.vexmara.Password";
constexpr std::string_view kLabel = "Vexmara ElevenLabs API key";

}  // namespace

SecretQuery VoiceCredentials::query() {
  return SecretQuery{std::string(kSchema),
                     {{"service", std::string(kService)}, {"account", std::string(kAccount)}}};
}

std::expected<void, VoiceError> VoiceCredentials::save(const std::string& key) const {
  auto stored = store_.store(query(), std::string(kLabel), key);
  if (!stored) return std::unexpected(VoiceError::network("keyring write failed (" + stored.error().message() + ")"));
  return {};
}

std::optional<std::string> VoiceCredentials::load() const {
  auto found = store_.lookup(query());
  if (!found) return std::nullopt;
  return *found;
}

void VoiceCredentials::clear() const { (void)store_.clear(query()); }

}  // namespace vx
