#include "core/Util/JSONWriter.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vx {

using nlohmann::json;

void JSONWriter::writeNull() { *value_ = nullptr; }
void JSONWriter::writeBool(bool value) { *value_ = value; }
void JSONWriter::writeInt64(std::int64_t value) { *value_ = value; }

void JSONWriter::writeDouble(double value) {
  if (!std::isfinite(value)) {
    fail("Unable to encode Double." + std::string(std::isnan(value) ? "nan" : "infinity") + " directly in JSON.");
    *value_ = nullptr;
    return;
  }
  // Whole numbers are written without a fraction ("1", not "1.0"); the reader takes either.
  constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
  if (value == std::trunc(value) && std::fabs(value) <= kExactIntegerLimit && !(value == 0 && std::signbit(value))) {
    *value_ = static_cast<std::int64_t>(value);
  } else {
    *value_ = value;
  }
}

void JSONWriter::writeString(std::string_view value) { *value_ = std::string(value); }

void JSONWriter::makeObject() {
  if (!value_->is_object()) *value_ = json::object();
}

void JSONWriter::makeArray() {
  if (!value_->is_array()) *value_ = json::array();
}

JSONWriter JSONWriter::field(std::string_view key) {
  makeObject();
  auto& object = value_->get_ref<json::object_t&>();
  auto [it, inserted] = object.try_emplace(std::string(key));
  return JSONWriter(&it->second, state_);
}

JSONWriter JSONWriter::append() {
  makeArray();
  value_->push_back(nullptr);
  return JSONWriter(&value_->back(), state_);
}

void JSONWriter::fail(std::string description) {
  if (!state_->error) state_->error = EncodingError{{}, std::move(description)};
}

}  // namespace vx
