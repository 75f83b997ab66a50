#include "core/Util/UUID.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>

namespace vx {

UUID UUID::random() {
  UUID id;
  std::size_t filled = 0;
  while (filled < id.bytes.size()) {
    const ssize_t n = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      // No kernel source (very old kernels, seccomp): fall back to the library's device.
      std::random_device device;
      for (auto& b : id.bytes) b = static_cast<std::uint8_t>(device());
      break;
    }
  }
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
  return id;
}

namespace {
// Each byte's value as a hexadecimal digit, or -1: a document of an hour holds tens of
// thousands of identifiers, read two digits at a time.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<std::int8_t>(c);
  for (int c = 0; c < 6; ++c) {
    values['a' + c] = static_cast<std::int8_t>(10 + c);
    values['A' + c] = static_cast<std::int8_t>(10 + c);
  }
  return values;
}();
// Where each byte's two digits begin in the 36 characters, around the hyphens at 8, 13, 18 and 23.
constexpr std::array<std::uint8_t, 16> kDigitPairs = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
}  // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  UUID id;
  for (std::size_t b = 0; b < kDigitPairs.size(); ++b) {
    const int hi = kHexValues[static_cast<unsigned char>(text[kDigitPairs[b]])];
    const int lo = kHexValues[static_cast<unsigned char>(text[kDigitPairs[b] + 1])];
    if ((hi | lo) < 0) return std::nullopt;
    id.bytes[b] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return id;
}

std::string UUID::uuidString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace vx
