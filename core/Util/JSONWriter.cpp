#include "core/Util/JSONWriter.h"

#include <cmath>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace vx {

namespace {

// Runs `write` on the value the writer views, as the JSON type of its layout.
template <class Write>
decltype(auto) withValue(void* value, JSONLayout layout, Write&& write) {
  if (layout == JSONLayout::fieldOrder) return write(*static_cast<nlohmann::ordered_json*>(value));
  return write(*static_cast<nlohmann::json*>(value));
}

}  // namespace

void JSONWriter::writeNull() {
  withValue(value_, layout_, [](auto& v) { v = nullptr; });
}
void JSONWriter::writeBool(bool value) {
  withValue(value_, layout_, [&](auto& v) { v = value; });
}
void JSONWriter::writeInt64(std::int64_t value) {
  withValue(value_, layout_, [&](auto& v) { v = value; });
}

void JSONWriter::writeDouble(double value) {
  if (layout_ == JSONLayout::fieldOrder) {
    // The JSON library writes a number that is not finite as null.
    *static_cast<nlohmann::ordered_json*>(value_) = value;
    return;
  }
  auto& json = *static_cast<nlohmann::json*>(value_);
  if (!std::isfinite(value)) {
    fail("Unable to encode Double." + std::string(std::isnan(value) ? "nan" : "infinity") + " directly in JSON.");
    json = nullptr;
    return;
  }
  // Whole numbers are written without a fraction ("1", not "1.0"); the reader takes either.
  constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
  if (value == std::trunc(value) && std::fabs(value) <= kExactIntegerLimit && !(value == 0 && std::signbit(value))) {
    json = static_cast<std::int64_t>(value);
  } else {
    json = value;
  }
}

void JSONWriter::writeString(std::string_view value) {
  withValue(value_, layout_, [&](auto& v) { v = std::string(value); });
}

void JSONWriter::makeObject() {
  withValue(value_, layout_, [](auto& v) {
    if (!v.is_object()) v = std::remove_reference_t<decltype(v)>::object();
  });
}

void JSONWriter::makeArray() {
  withValue(value_, layout_, [](auto& v) {
    if (!v.is_array()) v = std::remove_reference_t<decltype(v)>::array();
  });
}

JSONWriter JSONWriter::field(std::string_view key) {
  makeObject();
  // An existing key keeps its place and its value.
  return withValue(value_, layout_, [&](auto& v) { return JSONWriter(&v[std::string(key)], state_); });
}

JSONWriter JSONWriter::append() {
  makeArray();
  return withValue(value_, layout_, [&](auto& v) {
    v.push_back(nullptr);
    return JSONWriter(&v.back(), state_);
  });
}

void JSONWriter::fail(std::string description) {
  if (!state_->error) state_->error = EncodingError{{}, std::move(description)};
}

}  // namespace vx
