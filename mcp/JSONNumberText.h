#pragma once
// A number's text as JSONValue writes it: whole numbers below 2^53 as integers ("1", never "1.0"),
// every other number in its shortest round-trip form as std::to_chars writes it.

namespace vx::JSONNumberText {

// Room `write` needs past its pointer.
inline constexpr int kRoom = 32;

// Writes the text of `x` (finite) at `to` and returns its end.
char* write(char* to, double x);

}  // namespace vx::JSONNumberText
