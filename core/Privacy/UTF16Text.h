#pragma once
// Moving text between UTF-8 (the rest of the program) and UTF-16 (what the regular expressions and
// the screen-text ranges count in), and case-folding that ignores the user's locale.

#include <string>
#include <string_view>

namespace vx::UTF16Text {

// Ill-formed input becomes U+FFFD.
std::u16string fromUTF8(std::string_view utf8);
std::string toUTF8(std::u16string_view utf16);
// Lower case by the root locale's rules: a Turkish user's "I" still lowers to "i".
std::string lowercased(std::string_view utf8);
// Whether every byte is ASCII.
bool isASCII(std::string_view text);

}  // namespace vx::UTF16Text
