#pragma once
// Whether UTF-8 text holds a control character: C0 controls, DEL, or a C1 control (U+0080–U+009F,
// "\xC2\x80"–"\xC2\x9F"). Names and keys that reach a file, a path or a request refuse them.

#include <string>
#include <string_view>

namespace vx {

bool holdsControlCharacter(std::string_view text);

// `text` (UTF-8) as plain text for people to read: without C0 and C1 controls and without the bidi
// embeddings, overrides and isolates (U+202A…U+202E, U+2066…U+2069), which could make a name read
// as something else. Names that come from other programs (windows, devices) pass through it.
std::string plainText(std::string_view text);

}  // namespace vx
