#pragma once
// For .cpp files that already hold an nlohmann::json value: decode a record from it or encode a
// record into one. Never include this from a public header.

#include <nlohmann/json.hpp>

#include "core/Util/JSONCoding.h"

namespace vx {

template <class T>
std::expected<T, DecodingError> decodeFromJSON(const nlohmann::json& json) {
  DecodeState state;
  JSONReader root(&json, &state);
  T value = root.read<T>();
  if (state.error) return std::unexpected(std::move(*state.error));
  return value;
}

template <class T>
std::expected<nlohmann::json, EncodingError> encodeToJSON(const T& value) {
  nlohmann::json json;
  EncodeState state;
  JSONWriter writer(&json, &state);
  writer.write(value);
  if (state.error) return std::unexpected(std::move(*state.error));
  return json;
}

}  // namespace vx
