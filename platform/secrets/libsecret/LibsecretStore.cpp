#include <libsecret/secret.h>

#include "platform/module/Modules.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/libsecret/SecretsModule.h"

namespace vx {
namespace {

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct HashTableFree {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};

SecretError errorFrom(GError* raw) {
  std::unique_ptr<GError, ErrorFree> error(raw);
  const std::string text = error && error->message ? error->message : "the keyring gave no reason";
  // Errors of the bus itself: nothing answers under the Secret Service's name, or no bus at all.
  if (error && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)) {
    return SecretError(SecretError::Kind::serviceUnavailable, text);
  }
  return SecretError(SecretError::Kind::refused, text);
}

// Our schemas name every attribute as a string; the schema's name is matched too, so an item of
// another program with the same attributes is never taken for ours.
struct Schema {
  SecretSchema schema{};
  explicit Schema(const SecretQuery& query) : name_(query.schema) {
    schema.name = name_.c_str();
    schema.flags = SECRET_SCHEMA_NONE;
    int i = 0;
    for (const auto& entry : query.attributes) {
      if (i >= 31) break;
      schema.attributes[i].name = entry.first.c_str();
      schema.attributes[i].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
      ++i;
    }
  }

 private:
  std::string name_;
};

std::unique_ptr<GHashTable, HashTableFree> attributeTable(const SecretQuery& query) {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  for (const auto& [name, value] : query.attributes) {
    g_hash_table_insert(table, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
  }
  return std::unique_ptr<GHashTable, HashTableFree>(table);
}

class LibsecretStore final : public SecretStore {
 public:
  explicit LibsecretStore(std::optional<std::string> collection) : collection_(std::move(collection)) {}

  std::expected<void, SecretError> store(const SecretQuery& query, const std::string& label,
                                         const std::string& secret) override {
    Schema schema(query);
    auto attributes = attributeTable(query);
    GError* error = nullptr;
    // The Secret Service replaces an item with the same attributes as part of creating the new one.
    const gboolean ok = secret_password_storev_sync(
        &schema.schema, attributes.get(), collection_ ? collection_->c_str() : SECRET_COLLECTION_DEFAULT,
        label.c_str(), secret.c_str(), nullptr, &error);
    if (!ok) return std::unexpected(errorFrom(error));
    return {};
  }

  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery& query) override {
    Schema schema(query);
    auto attributes = attributeTable(query);
    GError* error = nullptr;
    gchar* found = secret_password_lookupv_sync(&schema.schema, attributes.get(), nullptr, &error);
    if (error) return std::unexpected(errorFrom(error));
    if (!found) return std::optional<std::string>();
    std::string value(found);
    secret_password_free(found);
    return std::optional<std::string>(std::move(value));
  }

  std::expected<void, SecretError> clear(const SecretQuery& query) override {
    Schema schema(query);
    auto attributes = attributeTable(query);
    GError* error = nullptr;
    secret_password_clearv_sync(&schema.schema, attributes.get(), nullptr, &error);
    if (error) return std::unexpected(errorFrom(error));
    return {};
  }

 private:
  std::optional<std::string> collection_;
};

std::unique_ptr<SecretStore> makeStore(std::optional<std::string> collection) {
  return std::make_unique<LibsecretStore>(std::move(collection));
}

constexpr SecretsModule kModule{.makeStore = makeStore};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::SecretsModule* vexmaraSecretsModule() { return &vx::kModule; }
