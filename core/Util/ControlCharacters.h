#pragma once
// Whether UTF-8 text holds a control character: C0 controls, DEL, or a C1 control (U+0080–U+009F,
// "\xC2\x80"–"\xC2\x9F"). Names and keys that reach a file, a path or a request refuse them.

#include <string>
#include <string_view>

namespace vx {

bool holdsControlCharacter(std::string_view text);

// `text` (UTF-8) as plain text for people to read: without C0 and C1 controls, the line and
// paragraph separators, and the bidi marks, embeddings, overrides and isolates (U+061C, U+200E,
// U+200F, U+202A…U+202E, U+2066…U+2069), which could make a name read as something else ("gpj.exe"
// read as "exe.jpg"). Names that come from other programs (windows, devices) and names of projects,
// which any file may carry, pass through it before they are shown, and before a file is named
// after them.
std::string plainText(std::string_view text);

// A file name made from a name a person gave (a project's): its plain text, '/' and ':' as '-', and
// without the leading dots and spaces that would make a hidden file of it ("../x" is "-x"). Empty
// when nothing is left.
std::string fileNameFrom(std::string_view name);

}  // namespace vx
