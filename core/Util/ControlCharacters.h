#pragma once
// Whether UTF-8 text holds a control character: C0 controls, DEL, or a C1 control (U+0080–U+009F,
// "\xC2\x80"–"\xC2\x9F"). Names and keys that reach a file, a path or a request refuse them.

#include <string_view>

namespace vx {

bool holdsControlCharacter(std::string_view text);

}  // namespace vx
