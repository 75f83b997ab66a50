#pragma once
// Case folding of ASCII letters only. std::tolower follows the C locale, which the application
// sets to the user's: under a Turkish one it leaves "I" as it is.

#include <string>
#include <string_view>

namespace vx::AsciiText {

constexpr char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowered(c);
  return out;
}

}  // namespace vx::AsciiText
