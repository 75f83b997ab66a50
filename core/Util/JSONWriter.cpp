#include "core/Util/JSONWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/Util/JSONTree.h"
#include "core/Util/PartedWork.h"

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

void JSONWriter::writeElements(std::size_t count, ElementWriter write, const void* context) {
  if (count == 0) {
    makeArray();
    return;
  }
  const std::size_t parts = PartedWork::partsFor(count, kManyElements / 2);
  const std::vector<JSONTree::RunRoom> runs = tree_->makeRuns(node_, parts);
  std::vector<EncodeState> states(parts);
  const JSONLayout layout = tree_->layout();
  PartedWork::run(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    JSONTree& element = *runs[part].elementTree;
    std::string& text = *runs[part].text;
    for (std::size_t i = begin; i < end; ++i) {
      element.clear(layout);
      JSONWriter writer(&element, element.root(), &states[part]);
      write(writer, context, i);
      if (i != begin) text.push_back(',');
      element.appendText(text);
    }
  });
  // The parts before the first that failed wrote whole, so its error is the first of the array.
  for (EncodeState& state : states) {
    if (state.error) {
      if (!failed()) state_->error = std::move(state.error);
      return;
    }
  }
}

void JSONWriter::fail(std::string description) {
  if (!state_->error) state_->error = EncodingError{{}, std::move(description)};
}

}  // namespace vx
