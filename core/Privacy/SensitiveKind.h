#pragma once
// The kinds of sensitive text the privacy scan can find and cover.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class SensitiveKind { email, phone, apiKey, token, privateKey, card, secret, custom, name };

template <>
struct EnumTable<SensitiveKind> {
  static constexpr std::string_view typeName = "SensitiveKind";
  static constexpr std::array cases = {
      EnumCase{SensitiveKind::email, "email", "Email"},
      EnumCase{SensitiveKind::phone, "phone", "Phone number"},
      EnumCase{SensitiveKind::apiKey, "apiKey", "API key"},
      EnumCase{SensitiveKind::token, "token", "Token"},
      EnumCase{SensitiveKind::privateKey, "privateKey", "Private key"},
      EnumCase{SensitiveKind::card, "card", "Card number"},
      EnumCase{SensitiveKind::secret, "secret", "Secret"},
      EnumCase{SensitiveKind::custom, "custom", "Custom"},
      EnumCase{SensitiveKind::name, "name", "Name"},
  };
};

// The lower-case plural used when counting found items ("3 API keys").
constexpr std::string_view pluralName(SensitiveKind kind) {
  switch (kind) {
    case SensitiveKind::email:
      return "emails";
    case SensitiveKind::phone:
      return "phone numbers";
    case SensitiveKind::apiKey:
      return "API keys";
    case SensitiveKind::token:
      return "tokens";
    case SensitiveKind::privateKey:
      return "private keys";
    case SensitiveKind::card:
      return "card numbers";
    case SensitiveKind::secret:
      return "secrets";
    case SensitiveKind::custom:
      return "custom matches";
    case SensitiveKind::name:
      return "names";
  }
  return {};
}

// The icon name shown beside the kind.
constexpr std::string_view symbol(SensitiveKind kind) {
  switch (kind) {
    case SensitiveKind::email:
      return "envelope";
    case SensitiveKind::phone:
      return "phone";
    case SensitiveKind::apiKey:
    case SensitiveKind::privateKey:
      return "key";
    case SensitiveKind::token:
      return "ticket";
    case SensitiveKind::card:
      return "creditcard";
    case SensitiveKind::secret:
      return "lock";
    case SensitiveKind::custom:
      return "text.magnifyingglass";
    case SensitiveKind::name:
      return "person";
  }
  return {};
}

}  // namespace vx
