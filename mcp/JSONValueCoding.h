#pragma once
// Converting the system's records (anything with JSON coding, core/Util/JSONCoding.h) to and from
// JSONValue trees, through their JSON text.

#include <expected>
#include <utility>

#include "core/Util/JSONCoding.h"
#include "mcp/JSONValue.h"

namespace vx::JSONValueCoding {

// The record as a tree. Fails when the record holds a non-finite number.
template <class T>
std::expected<JSONValue, EncodingError> encode(const T& record) {
  auto text = encodeJSON(record);
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = JSONValue::parse(*text);
  if (!value) return std::unexpected(EncodingError{{}, value.error().message()});
  return std::move(*value);
}

// The tree read as a record of type T. Fails with the reader's error when the tree does not fit
// the type, and when it cannot be written (a NaN or an infinity).
template <class T>
std::expected<T, DecodingError> decode(const JSONValue& value) {
  auto text = value.data();
  if (!text) {
    return std::unexpected(DecodingError{DecodingError::Kind::dataCorrupted, {}, {}, text.error().message()});
  }
  return decodeJSON<T>(*text);
}

}  // namespace vx::JSONValueCoding
