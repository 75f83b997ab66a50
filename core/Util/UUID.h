#pragma once
// Identifiers of the document's items: 16 random bytes, written as 36-character hyphenated text
// in upper case ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  // A new random (version 4) identifier from the kernel's random source.
  static UUID random();
  // Reads the hyphenated text in either case; nothing for anything else.
  static std::optional<UUID> fromString(std::string_view text);
  std::string uuidString() const;

  auto operator<=>(const UUID&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::UUID> {
  std::size_t operator()(const vx::UUID& id) const noexcept {
    std::size_t h = 1469598103934665603ull;
    for (std::uint8_t b : id.bytes) h = (h ^ b) * 1099511628211ull;
    return h;
  }
};
