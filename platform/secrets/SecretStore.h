#pragma once
// Passwords kept by the desktop's keyring (the Secret Service), found by a schema name and text
// attributes. There is no clear-text fallback: where no keyring answers, every call fails.

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vx {

class SecretError {
 public:
  enum class Kind {
    // No Secret Service answered on the session bus.
    serviceUnavailable,
    // The keyring refused the call (locked, no such collection, denied); the detail is its text.
    refused,
  };

  SecretError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // The keyring's own reason, lower-case, never the secret.
  const std::string& message() const { return detail_; }

  bool operator==(const SecretError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

// An item's identity: the schema name and its attributes.
struct SecretQuery {
  std::string schema;
  std::map<std::string, std::string> attributes;

  bool operator==(const SecretQuery&) const = default;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Stores `secret` under `query`, replacing the item that matches it in the same call: on failure
  // the earlier item is still there.
  virtual std::expected<void, SecretError> store(const SecretQuery& query, const std::string& label,
                                                 const std::string& secret) = 0;
  // The secret under `query`; nothing when no item matches.
  virtual std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery& query) = 0;
  // Deletes every item matching `query`; no match is no error.
  virtual std::expected<void, SecretError> clear(const SecretQuery& query) = 0;
};

// libsecret on the session bus. `collection` is a D-Bus object path of a collection, or absent for
// the default one (the "login" keyring).
std::unique_ptr<SecretStore> makeLibsecretStore(std::optional<std::string> collection = std::nullopt);

}  // namespace vx
