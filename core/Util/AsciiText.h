#pragma once
// Case folding of ASCII letters only, and white space trimmed. std::tolower and std::isspace follow
// the C locale, which the application sets to the user's: under a Turkish one tolower leaves "I"
// as it is.

#include <string>
#include <string_view>

namespace vx::AsciiText {

constexpr char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowered(c);
  return out;
}

// `text` without the ASCII white space at its ends (a name typed or sent with spaces around it).
constexpr std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace vx::AsciiText
