#include "render/Audio/EnhancedCopyName.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <system_error>

namespace vx::EnhancedCopyName {

namespace {

// FNV-1a, 64 bits: a name for a file version, not a defence against anyone.
struct Fnv1a {
  std::uint64_t h = 14695981039346656037ull;
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  void add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
      h *= 1099511628211ull;
    }
  }
};

}  // namespace

std::optional<std::string> fingerprint(const std::filesystem::path& source) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(source, ec);
  if (ec) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(source, ec);
  if (ec) return std::nullopt;
  Fnv1a hash;
  hash.add(source.filename().string());
  hash.add(static_cast<std::int64_t>(size));
  hash.add(static_cast<std::int64_t>(modified.time_since_epoch().count()));
  return fmt::format("{:016x}", hash.h);
}

std::string of(const std::string& assetName, const std::string& fingerprint, const AudioEnhancer::Settings& settings) {
  const std::filesystem::path name(assetName);
  std::string extension = name.extension().string();
  if (!extension.empty()) extension = "-" + extension.substr(1);
  // Named as the enhancer names a file "<stem><-ext>-<fingerprint>.<ext>".
  const std::string tagged = name.stem().string() + extension + "-" + fingerprint + name.extension().string();
  return AudioEnhancer::enhancedName(tagged, settings);
}

}  // namespace vx::EnhancedCopyName
