// The keyed fingerprint stored in place of a finding's text: HMAC-SHA-256 (RFC 2104) over
// libcrypto's own SHA-256. The digest is asked of its low-level interface, which links the block
// function alone: the EVP interface brings OpenSSL's providers, whose tables (a third of a
// megabyte of pointers) every program with it relocates at its start.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <span>

#include "core/Privacy/SensitiveText.h"

namespace vx::SensitiveText {
namespace {

constexpr std::size_t kBlockBytes = SHA256_CBLOCK;
using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// SHA-256 of `prefix` followed by `message`. (The one-call SHA256() goes through EVP.)
Digest digestOf(std::span<const unsigned char> prefix, std::span<const unsigned char> message) {
  SHA256_CTX context;
  Digest digest{};
  SHA256_Init(&context);
  SHA256_Update(&context, prefix.data(), prefix.size());
  SHA256_Update(&context, message.data(), message.size());
  SHA256_Final(digest.data(), &context);
  return digest;
}

}  // namespace

std::string hash(std::string_view value, std::span<const std::uint8_t> key) {
  const std::string_view t = trimmed(value);
  // A key longer than a block is replaced by its digest; a shorter one is padded with zeros.
  std::array<unsigned char, kBlockBytes> keyBlock{};
  if (key.size() > kBlockBytes) {
    const Digest keyDigest = digestOf(key, {});
    std::copy(keyDigest.begin(), keyDigest.end(), keyBlock.begin());
  } else {
    std::copy(key.begin(), key.end(), keyBlock.begin());
  }
  std::array<unsigned char, kBlockBytes> inner{}, outer{};
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    inner[i] = static_cast<unsigned char>(keyBlock[i] ^ 0x36);
    outer[i] = static_cast<unsigned char>(keyBlock[i] ^ 0x5c);
  }
  const Digest innerDigest =
      digestOf(inner, std::span(reinterpret_cast<const unsigned char*>(t.data()), t.size()));
  const Digest digest = digestOf(outer, innerDigest);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace vx::SensitiveText
