#pragma once
// The typed failure of reading a record from JSON, with the path of keys and array indices
// that led to the bad value.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vx {

// One step of a coding path: an object key or an array index.
using CodingKey = std::variant<std::string, std::int64_t>;
using CodingPath = std::vector<CodingKey>;

// "zoomEvents.2.scale": keys as their text, array indices as their number, joined with ".".
std::string codingPathText(const CodingPath& path);

struct DecodingError {
  enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

  Kind kind = Kind::dataCorrupted;
  // The path of the value that failed; for keyNotFound, the path of the object that lacks the key.
  CodingPath codingPath;
  // The missing key (keyNotFound only).
  std::string key;
  std::string debugDescription;
  // The other required keys the same object lacks, in the order the record reads them
  // (keyNotFound only), so that whoever wrote it can mend them all at once.
  std::vector<std::string> moreKeys = {};

  // "zoomEvents.2.scale: Expected to decode Double but found a string instead." or, for a
  // missing key, "zoomEvents.2.scale: missing", and for several, "zoomEvents.2: missing scale,
  // start and duration".
  std::string describe() const;
  // The user-facing sentence.
  std::string message() const;

  bool operator==(const DecodingError&) const = default;
};

struct EncodingError {
  CodingPath codingPath;
  std::string debugDescription;

  std::string message() const;
  bool operator==(const EncodingError&) const = default;
};

}  // namespace vx
