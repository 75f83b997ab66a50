#pragma once
// A byte string of the document, written in JSON as one Base64 string.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct Data {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Data&) const = default;
};

namespace Base64 {
std::string encode(const std::vector<std::uint8_t>& bytes);
// Standard alphabet with padding; nothing for any other text.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
}  // namespace Base64

}  // namespace vx
