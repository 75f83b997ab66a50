// The keyed fingerprint stored in place of a finding's text.

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "core/Privacy/SensitiveText.h"

namespace vx::SensitiveText {

std::string hash(std::string_view value, std::span<const std::uint8_t> key) {
  const std::string_view t = trimmed(value);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // HMAC wants a key pointer even for an empty key.
  static constexpr std::uint8_t kNoKey = 0;
  const unsigned char* made =
      HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(t.data()), t.size(), digest.data(), &length);
  if (made == nullptr) std::abort();  // SHA-256 is always there; a failure means a broken libcrypto
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace vx::SensitiveText
