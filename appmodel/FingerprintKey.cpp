#include "appmodel/FingerprintKey.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/Privacy/SensitiveText.h"
#include "core/Project/XDGUserDirectory.h"
#include "core/Util/AtomicFile.h"
#include "platform/secrets/SecretStore.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSchema = "com.vexmara.privacy";
constexpr std::string_view kLabel = "Vexmara fingerprint key";
constexpr std::string_view kHexDigits = "0123456789abcdef";

using Key = std::vector<std::uint8_t>;

Key randomKey() {
  Key key(SensitiveText::kFingerprintKeyBytes);
  std::size_t filled = 0;
  while (filled < key.size()) {
    const ssize_t n = ::getrandom(key.data() + filled, key.size() - filled, 0);
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  return key;
}

std::string hex(const Key& key) {
  std::string text;
  for (const std::uint8_t byte : key) {
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0xF]);
  }
  return text;
}

// Nothing unless `text` is exactly a key's worth of hexadecimal digits.
std::optional<Key> fromHex(std::string_view text) {
  if (text.size() != 2 * SensitiveText::kFingerprintKeyBytes) return std::nullopt;
  Key key;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto hi = kHexDigits.find(text[i]);
    const auto lo = kHexDigits.find(text[i + 1]);
    if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
    key.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return key;
}

std::optional<Key> storedInFile(const fs::path& folder) {
  const fs::path file = folder / FingerprintKey::kFileName;
  auto text = AtomicFile::read(file);
  if (!text) return std::nullopt;
  auto key = fromHex(*text);
  if (!key) return std::nullopt;
  // A copy restored with wider permissions is narrowed again.
  std::error_code ignored;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
  return key;
}

std::expected<Key, FingerprintKeyError> fromFile(const fs::path& folder) {
  const fs::path file = folder / FingerprintKey::kFileName;
  if (auto key = storedInFile(folder)) return *key;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(FingerprintKeyError::notStored);
  ::chmod(folder.c_str(), 0700);
  Key key = randomKey();
  if (!AtomicFile::write(file, hex(key), AtomicFile::kOwnerOnly)) {
    return std::unexpected(FingerprintKeyError::notStored);
  }
  return key;
}

}  // namespace

std::string_view message(FingerprintKeyError error) {
  switch (error) {
    case FingerprintKeyError::notStored:
      return "The key for fingerprints of sensitive text could not be stored.";
    case FingerprintKeyError::noFolder:
      return "There is no folder to keep the key for fingerprints of sensitive text in.";
  }
  return "The key for fingerprints of sensitive text could not be stored.";
}

namespace FingerprintKey {

SecretQuery query() { return SecretQuery{std::string(kSchema), {{"key", "fingerprint"}}}; }

std::optional<fs::path> defaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return fs::path(config) / "Vexmara";
  if (auto home = XDGUserDirectory::homeFolder()) return *home / ".config" / "Vexmara";
  return std::nullopt;
}

std::expected<Key, FingerprintKeyError> installationKey(SecretStore* keyring,
                                                        const std::optional<fs::path>& folder,
                                                        const KeyringTalk& talk) {
  bool refused = false;
  if (keyring) {
    const auto found = keyring->lookup(query());
    if (found && *found) {
      if (auto key = fromHex(**found)) return *key;
    }
    // A key the file holds already stands: the keyring refused it once, and is not asked again.
    if (folder) {
      if (auto key = storedInFile(*folder)) return *key;
    }
    if (found) {
      Key key = randomKey();
      if (talk.beforeStoring) talk.beforeStoring();
      if (keyring->store(query(), std::string(kLabel), hex(key))) return key;
      refused = true;
    }
  }
  if (!folder) return std::unexpected(FingerprintKeyError::noFolder);
  auto key = fromFile(*folder);
  if (key && refused && talk.keptInFile) talk.keptInFile(*folder / kFileName);
  return key;
}

}  // namespace FingerprintKey
}  // namespace vx
