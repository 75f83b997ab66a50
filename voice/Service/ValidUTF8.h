#pragma once
// Whether bytes from outside (a service's reply, the keyring) are text.

#include <string_view>

namespace vx {

// False for bytes that are not well-formed UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included).
bool isValidUTF8(std::string_view text);

}  // namespace vx
