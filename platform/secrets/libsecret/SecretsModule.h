#pragma once
// What the keyring module (vexmara-secrets.so, with libsecret) gives the program: the store behind
// makeLibsecretStore, loaded with a store's first call.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secrets/SecretStore.h"

namespace vx {

struct SecretsModule {
  static constexpr std::string_view kName = "vexmara-secrets";
  static constexpr const char* kEntry = "vexmaraSecretsModule";

  std::unique_ptr<SecretStore> (*makeStore)(std::optional<std::string> collection);
};

}  // namespace vx
