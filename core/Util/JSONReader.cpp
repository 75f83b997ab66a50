#include "core/Util/JSONReader.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vx {

using nlohmann::json;

bool JSONReader::isMissing() const { return value_ == nullptr || value_->is_null(); }
bool JSONReader::isObject() const { return value_ != nullptr && value_->is_object(); }
bool JSONReader::isArray() const { return value_ != nullptr && value_->is_array(); }
bool JSONReader::isString() const { return value_ != nullptr && value_->is_string(); }
bool JSONReader::isNumber() const { return value_ != nullptr && value_->is_number(); }
bool JSONReader::isBool() const { return value_ != nullptr && value_->is_boolean(); }

bool JSONReader::hasKey(std::string_view key) const {
  if (!isObject()) return false;
  const auto& object = value_->get_ref<const json::object_t&>();
  return object.find(key) != object.end();
}

JSONReader JSONReader::operator[](std::string_view key) const {
  const json* child = nullptr;
  std::string_view storedKey = key;
  if (isObject()) {
    const auto& object = value_->get_ref<const json::object_t&>();
    if (auto it = object.find(key); it != object.end()) {
      child = &it->second;
      storedKey = it->first;
    }
  }
  return JSONReader(child, this, storedKey, -1, state_);
}

JSONReader JSONReader::at(std::size_t index) const {
  const json* child = nullptr;
  if (isArray() && index < value_->size()) child = &(*value_)[index];
  return JSONReader(child, this, {}, static_cast<std::int64_t>(index), state_);
}

std::size_t JSONReader::arraySize() const { return isArray() ? value_->size() : 0; }

std::vector<std::string_view> JSONReader::keys() const {
  std::vector<std::string_view> out;
  if (!isObject()) return out;
  for (const auto& [key, value] : value_->get_ref<const json::object_t&>()) out.push_back(key);
  return out;
}

double JSONReader::readDouble() const {
  if (failed()) return 0;
  if (!isNumber()) {
    failTypeMismatch("Double");
    return 0;
  }
  return value_->get<double>();
}

std::int64_t JSONReader::readInt64() const {
  if (failed()) return 0;
  if (value_ != nullptr) {
    if (value_->is_number_integer() && !value_->is_number_unsigned()) return value_->get<std::int64_t>();
    if (value_->is_number_unsigned()) {
      const auto u = value_->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
      failDataCorrupted("Parsed JSON number <" + value_->dump() + "> does not fit in Int.");
      return 0;
    }
    if (value_->is_number_float()) {
      const double d = value_->get<double>();
      // Whole numbers written with a fraction ("3.0") are integers; anything else is not. Integer
      // text beyond 64 bits also arrives here, rounded: only magnitudes a double holds exactly
      // (below 2^53) can be told from a neighbour that does not fit.
      constexpr double kExactLimit = 9007199254740992.0;
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kExactLimit) {
        return static_cast<std::int64_t>(d);
      }
      failDataCorrupted("Parsed JSON number <" + value_->dump() + "> does not fit in Int.");
      return 0;
    }
  }
  failTypeMismatch("Int");
  return 0;
}

bool JSONReader::readBool() const {
  if (failed()) return false;
  if (!isBool()) {
    failTypeMismatch("Bool");
    return false;
  }
  return value_->get<bool>();
}

std::string JSONReader::readString() const {
  if (failed()) return {};
  if (!isString()) {
    failTypeMismatch("String");
    return {};
  }
  return value_->get<std::string>();
}

void JSONReader::failInvalidCaseKeys() const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::typeMismatch, codingPath(), {},
                                "Invalid number of keys found, expected one."};
}

std::string JSONReader::foundDescription() const {
  if (value_ == nullptr || value_->is_null()) return "null";
  switch (value_->type()) {
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "a dictionary";
    default:
      return "a number";
  }
}

void JSONReader::failTypeMismatch(std::string_view expectedType) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::typeMismatch, codingPath(), {},
                                "Expected to decode " + std::string(expectedType) + " but found " +
                                    foundDescription() + " instead."};
}

void JSONReader::failValueNotFound(std::string_view expectedType) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::valueNotFound, codingPath(), {},
                                "Expected " + std::string(expectedType) + " value but found null instead."};
}

void JSONReader::failDataCorrupted(std::string description) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::dataCorrupted, codingPath(), {}, std::move(description)};
}

void JSONReader::failKeyNotFound(std::string_view key) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::keyNotFound, codingPath(), std::string(key),
                                "No value associated with key \"" + std::string(key) + "\"."};
}

CodingPath JSONReader::codingPath() const {
  CodingPath path;
  for (const JSONReader* r = this; r->parent_ != nullptr; r = r->parent_) {
    if (r->index_ >= 0) {
      path.emplace_back(r->index_);
    } else {
      path.emplace_back(std::string(r->key_));
    }
  }
  return CodingPath(path.rbegin(), path.rend());
}

}  // namespace vx
