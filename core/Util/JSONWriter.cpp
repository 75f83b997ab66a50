#include "core/Util/JSONWriter.h"

#include <cmath>
#include <string>

#include "core/Util/JSONTree.h"

namespace vx {

void JSONWriter::writeNull() { tree_->setNull(node_); }
void JSONWriter::writeBool(bool value) { tree_->setBool(node_, value); }
void JSONWriter::writeInt64(std::int64_t value) { tree_->setInteger(node_, value); }

void JSONWriter::writeDouble(double value) {
  if (tree_->layout() == JSONLayout::fieldOrder) {
    // A number that is not finite is written as null.
    tree_->setDouble(node_, value);
    return;
  }
  if (!std::isfinite(value)) {
    fail("Unable to encode Double." + std::string(std::isnan(value) ? "nan" : "infinity") + " directly in JSON.");
    tree_->setNull(node_);
    return;
  }
  // Whole numbers are written without a fraction ("1", not "1.0"); the reader takes either.
  constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
  if (value == std::trunc(value) && std::fabs(value) <= kExactIntegerLimit && !(value == 0 && std::signbit(value))) {
    tree_->setInteger(node_, static_cast<std::int64_t>(value));
  } else {
    tree_->setDouble(node_, value);
  }
}

void JSONWriter::writeString(std::string_view value) { tree_->setString(node_, value); }
void JSONWriter::makeObject() { tree_->makeObject(node_); }
void JSONWriter::makeArray() { tree_->makeArray(node_); }

JSONWriter JSONWriter::field(std::string_view key) { return JSONWriter(tree_, tree_->field(node_, key), state_); }
JSONWriter JSONWriter::append() { return JSONWriter(tree_, tree_->append(node_), state_); }

void JSONWriter::fail(std::string description) {
  if (!state_->error) state_->error = EncodingError{{}, std::move(description)};
}

}  // namespace vx
