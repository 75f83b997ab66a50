// The keyring through its module, loaded with a store's first call. Without the module every call
// fails as it does where no keyring answers: there is still no clear-text fallback.

#include <mutex>

#include "platform/module/Modules.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/libsecret/SecretsModule.h"

namespace vx {
namespace {

class UnavailableStore final : public SecretStore {
 public:
  explicit UnavailableStore(std::string reason) : reason_(std::move(reason)) {}
  std::expected<void, SecretError> store(const SecretQuery&, const std::string&,
                                         const std::string&) override {
    return std::unexpected(error());
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery&) override {
    return std::unexpected(error());
  }
  std::expected<void, SecretError> clear(const SecretQuery&) override { return std::unexpected(error()); }

 private:
  SecretError error() const { return SecretError(SecretError::Kind::serviceUnavailable, reason_); }
  std::string reason_;
};

// The module's store, made at the first call: a store is made at launch, its first use comes later.
class ModuleStore final : public SecretStore {
 public:
  explicit ModuleStore(std::optional<std::string> collection) : collection_(std::move(collection)) {}
  std::expected<void, SecretError> store(const SecretQuery& query, const std::string& label,
                                         const std::string& secret) override {
    return real().store(query, label, secret);
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery& query) override {
    return real().lookup(query);
  }
  std::expected<void, SecretError> clear(const SecretQuery& query) override { return real().clear(query); }

 private:
  // Calls come from the main thread and the model's background queue alike.
  SecretStore& real() {
    std::call_once(made_, [this] {
      const auto module = Modules::loaded<SecretsModule>();
      if (module)
        real_ = (*module)->makeStore(collection_);
      else
        real_ = std::make_unique<UnavailableStore>(module.error().message());
    });
    return *real_;
  }

  std::optional<std::string> collection_;
  std::once_flag made_;
  std::unique_ptr<SecretStore> real_;
};

}  // namespace

std::unique_ptr<SecretStore> makeLibsecretStore(std::optional<std::string> collection) {
  return std::make_unique<ModuleStore>(std::move(collection));
}

}  // namespace vx
