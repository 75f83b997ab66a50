#include "mcp/JSONError.h"

#include <fmt/format.h>

#include "mcp/JSONValue.h"

namespace vx {

std::string JSONError::message() const {
  switch (kind) {
    case Kind::unexpectedEnd:
      return fmt::format("The JSON text ends unexpectedly at byte {}.", offset);
    case Kind::unexpectedCharacter:
      return fmt::format("The JSON text has an unexpected character at byte {}.", offset);
    case Kind::invalidNumber:
      return fmt::format("The JSON text has a malformed number at byte {}.", offset);
    case Kind::numberOutOfRange:
      return fmt::format("The JSON text has a number too large to hold at byte {}.", offset);
    case Kind::invalidEscape:
      return fmt::format("The JSON text has an invalid escape sequence at byte {}.", offset);
    case Kind::invalidUnicode:
      return fmt::format("The JSON text has invalid UTF-8 or an unpaired surrogate at byte {}.", offset);
    case Kind::controlCharacter:
      return fmt::format("The JSON text has an unescaped control character in a string at byte {}.", offset);
    case Kind::trailingCharacters:
      return fmt::format("The JSON text goes on after its value at byte {}.", offset);
    case Kind::tooDeep:
      return fmt::format("The JSON text nests more than {} levels deep at byte {}.", JSONValue::kMaxDepth,
                         offset);
    case Kind::nonFiniteNumber:
      return "The value holds a number that isn't finite (NaN or infinity), which JSON can't carry.";
    case Kind::valueTooDeep:
      return fmt::format("The value nests more than {} levels deep, which JSON readers here refuse.",
                         JSONValue::kMaxDepth);
  }
  return "The JSON text couldn't be read.";
}

}  // namespace vx
