#pragma once
// Tables of JSON read failures for the record tests: a known-good record's JSON with one key
// changed or removed, and the error text each must give.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx::testing {

// `json` with `key` set to the JSON text `value`, or removed when there is none.
inline std::string withKey(std::string_view json, const char* key, std::optional<std::string_view> value) {
  nlohmann::json object = nlohmann::json::parse(json);
  if (value) {
    object[key] = nlohmann::json::parse(*value);
  } else {
    object.erase(key);
  }
  return object.dump();
}

struct DecodeFailure {
  std::string json;
  std::string described;
};

// For each key, `json` without it, failing as "<prefix><key>: missing".
inline void addMissingKeys(std::vector<DecodeFailure>& cases, std::string_view json,
                           std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    cases.push_back({withKey(json, key, std::nullopt), std::string(key) + ": missing"});
}

template <class T>
void expectDecodeFailures(const std::vector<DecodeFailure>& cases) {
  for (const DecodeFailure& c : cases) {
    const auto result = decodeJSON<T>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

}  // namespace vx::testing
