#include "core/Util/ControlCharacters.h"

namespace vx {

bool holdsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::string plainText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    // The Arabic letter mark (U+061C).
    if (byte == 0xD8 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x9C) {
      ++i;
      continue;
    }
    if (byte == 0xE2 && i + 2 < text.size()) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      // The direction marks (U+200E, U+200F), the line and paragraph separators (U+2028, U+2029),
      // the embeddings and overrides (U+202A…U+202E) and the isolates (U+2066…U+2069).
      if ((second == 0x80 && (third == 0x8E || third == 0x8F)) ||
          (second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
          (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string fileNameFrom(std::string_view name) {
  std::string out = plainText(name);
  for (char& ch : out) {
    if (ch == '/' || ch == ':') ch = '-';
  }
  const std::size_t start = out.find_first_not_of(". ");
  return start == std::string::npos ? std::string() : out.substr(start);
}

}  // namespace vx
