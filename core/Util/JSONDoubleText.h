#pragma once
// A finite double's text exactly as the JSON library writes it (its shortest round-trip digits in
// its own forms: "0.5", "1.0", "1e-05", "1e+21"), made without the library's digit search for the
// short decimals that documents are mostly made of (times, positions, levels).

namespace vx::JSONDoubleText {

// Room `write` needs past `to`.
inline constexpr int kRoom = 32;

// Writes the text of `value` (finite) at `to` and returns its end.
char* write(char* to, double value);

// The same through the library's digit search alone, which `write` falls back on.
char* writeByLibrary(char* to, double value);

}  // namespace vx::JSONDoubleText
