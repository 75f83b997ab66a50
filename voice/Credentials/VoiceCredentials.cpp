#include "voice/Credentials/VoiceCredentials.h"

#include "platform/secrets/SecretStore.h"
#include "voice/Service/ValidUTF8.h"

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
  // An item some other program left there, empty or not text, is no key.
  if (!found || !*found || (*found)->empty() || !isValidUTF8(**found)) return std::nullopt;
  return *found;
}

void VoiceCredentials::clear() const { (void)store_.clear(query()); }

}  // namespace vx
