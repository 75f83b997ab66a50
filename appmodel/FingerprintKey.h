#pragma once
// The installation's random key for fingerprints of sensitive text (SensitiveText::hash): made once,
// kept in the keyring where a Secret Service answers, else in a file only its owner may read,
// "$XDG_CONFIG_HOME/Vexmara/fingerprint.key". The privacy scan takes it; nothing else reads it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vx {

class SecretStore;
struct SecretQuery;

enum class FingerprintKeyError {
  // No key was stored and none could be kept: the keyring refused it and the file could not be written.
  notStored,
  // No home folder to keep the file in.
  noFolder,
};

std::string_view message(FingerprintKeyError error);

namespace FingerprintKey {

inline constexpr std::string_view kFileName = "fingerprint.key";

SecretQuery query();
// "$XDG_CONFIG_HOME/Vexmara" ($XDG_CONFIG_HOME defaults to "~/.config"); nothing without a home.
std::optional<std::filesystem::path> defaultFolder();

// What the person hears around the keyring's first use. Both are called on the caller's thread.
struct KeyringTalk {
  // Just before a new key is stored in the keyring, which may then ask for a password of its own:
  // the application says why it asks. Returns once it has been said.
  std::function<void()> beforeStoring;
  // The keyring refused the key, and `file` holds it instead.
  std::function<void(const std::filesystem::path& file)> keptInFile;
};

// The stored key, or a new one stored first: in `keyring` when it is given and answers, else in
// the file in `folder` (made with mode 0700, the file with 0600). A key the file holds already (a
// refusal before) is used without asking the keyring to store one again. Blocks on the keyring;
// called off the main thread.
std::expected<std::vector<std::uint8_t>, FingerprintKeyError> installationKey(
    SecretStore* keyring, const std::optional<std::filesystem::path>& folder, const KeyringTalk& talk = {});

}  // namespace FingerprintKey
}  // namespace vx
