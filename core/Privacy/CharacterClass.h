#pragma once
// Unicode properties of one user-perceived character (a grapheme cluster in UTF-8), taken from its
// first code point: a letter, a number (any numeric type, so digits of every script), upper or
// lower case, white space.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::CharacterClass {

bool isLetter(std::string_view character);
bool isNumber(std::string_view character);
bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);
// The value of a character that is one code point standing for a whole number ("7", "٧", "Ⅻ").
std::optional<std::int64_t> wholeNumberValue(std::string_view character);

// The first code point of UTF-8 text, or -1 when it is empty or ill-formed.
std::int32_t firstCodePoint(std::string_view text);
// Unicode White_Space, line breaks included.
bool isWhiteSpace(std::int32_t codePoint);

}  // namespace vx::CharacterClass
