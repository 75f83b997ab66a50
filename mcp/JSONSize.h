#pragma once
// The length of a value's compact JSON text, counted without writing it: what a value takes on a
// line, for the limits on what agents send and on what they are sent.

#include <cstddef>
#include <optional>
#include <string_view>

#include "mcp/JSONValue.h"

namespace vx::JSONSize {

// The bytes of `value.data()` (compact, "/" unescaped), or nothing as soon as the count passes
// `most`, so that a huge value is never walked whole. A number that cannot be written counts as
// the four bytes of null.
std::optional<std::size_t> compact(const JSONValue& value, std::size_t most);

// The bytes of a string value holding `text`, quotation marks and escapes included.
std::size_t ofString(std::string_view text);

}  // namespace vx::JSONSize
