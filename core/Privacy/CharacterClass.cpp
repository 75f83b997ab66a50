#include "core/Privacy/CharacterClass.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>

namespace vx::CharacterClass {

std::int32_t firstCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  int32_t offset = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), c);
  return c;
}

bool isLetter(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_isUAlphabetic(c);
}

bool isNumber(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isUppercase(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_isUUppercase(c);
}

bool isLowercase(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_isULowercase(c);
}

std::optional<std::int64_t> wholeNumberValue(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  if (c < 0 || static_cast<std::size_t>(U8_LENGTH(c)) != character.size()) return std::nullopt;
  const double value = u_getNumericValue(c);
  // Large enough for every whole value Unicode gives (up to 10^16).
  if (value == U_NO_NUMERIC_VALUE || value < 0 || value > 1e17 || std::floor(value) != value) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

bool isWhiteSpace(std::int32_t codePoint) { return codePoint >= 0 && u_isUWhiteSpace(codePoint); }

}  // namespace vx::CharacterClass
