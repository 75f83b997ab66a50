#pragma once
// Why a JSON text could not be read, or a JSON value could not be written.

#include <cstddef>
#include <string>

namespace vx {

struct JSONError {
  enum class Kind {
    // Reading text.
    unexpectedEnd,
    unexpectedCharacter,
    invalidNumber,
    numberOutOfRange,
    invalidEscape,
    invalidUnicode,
    controlCharacter,
    trailingCharacters,
    tooDeep,
    // Writing a value.
    nonFiniteNumber,
    valueTooDeep,
  };

  Kind kind = Kind::unexpectedEnd;
  // Byte offset into the text where reading stopped; 0 for write errors.
  std::size_t offset = 0;

  // One sentence for the agent or the log.
  std::string message() const;

  bool operator==(const JSONError&) const = default;
};

}  // namespace vx
