#include "core/Util/JSONWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/Util/JSONDoubleText.h"
#include "core/Util/JSONStream.h"
#include "core/Util/PartedWork.h"

namespace vx {

void JSONWriter::writeNull() { stream_->writeNull(depth_); }
void JSONWriter::writeBool(bool value) { stream_->writeBool(depth_, value); }
void JSONWriter::writeInt64(std::int64_t value) { stream_->writeInteger(depth_, value); }

namespace {

// In the sorted layout whole numbers are written without a fraction ("1", not "1.0"); the reader
// takes either.
bool isWrittenAsInteger(double value) {
  constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
  return value == std::trunc(value) && std::fabs(value) <= kExactIntegerLimit &&
         !(value == 0 && std::signbit(value));
}

// The most numbers writeNumbers puts together itself; a longer list is written element by element.
constexpr std::size_t kMostNumbersAtOnce = 8;
// Room for one number's text and the comma after it.
constexpr std::size_t kNumberRoom = JSONDoubleText::kRoom + 1;

}  // namespace

void JSONWriter::writeDouble(double value) {
  if (stream_->layout() == JSONLayout::fieldOrder) {
    // A number that is not finite is written as null.
    stream_->writeDouble(depth_, value);
    return;
  }
  if (!std::isfinite(value)) {
    fail("Unable to encode Double." + std::string(std::isnan(value) ? "nan" : "infinity") +
         " directly in JSON.");
    stream_->writeNull(depth_);
    return;
  }
  if (isWrittenAsInteger(value)) {
    stream_->writeInteger(depth_, static_cast<std::int64_t>(value));
  } else {
    stream_->writeDouble(depth_, value);
  }
}

void JSONWriter::writeNumbers(std::span<const double> values) {
  const bool sorted = stream_->layout() == JSONLayout::sorted;
  const bool finite = std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
  if (values.size() > kMostNumbersAtOnce || !finite) {
    // As writeDouble writes each, with its failure or its null.
    makeArray();
    for (const double value : values) append().writeDouble(value);
    return;
  }
  std::array<char, 2 + kMostNumbersAtOnce * kNumberRoom> text;
  char* to = text.data();
  *to++ = '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) *to++ = ',';
    if (sorted && isWrittenAsInteger(values[i])) {
      to = std::to_chars(to, to + kNumberRoom, static_cast<std::int64_t>(values[i])).ptr;
    } else {
      to = JSONDoubleText::write(to, values[i]);
    }
  }
  *to++ = ']';
  stream_->writeText(depth_, std::string_view(text.data(), static_cast<std::size_t>(to - text.data())));
}

void JSONWriter::writeString(std::string_view value) { stream_->writeString(depth_, value); }
void JSONWriter::makeObject() { stream_->makeObject(depth_); }
void JSONWriter::makeArray() { stream_->makeArray(depth_); }

JSONWriter JSONWriter::field(std::string_view key) {
  return JSONWriter(stream_, stream_->field(depth_, key), state_);
}
JSONWriter JSONWriter::append() { return JSONWriter(stream_, stream_->append(depth_), state_); }

void JSONWriter::writeElements(std::size_t count, ElementWriter write, const void* context) {
  if (count == 0) {
    makeArray();
    return;
  }
  const std::size_t parts = PartedWork::partsFor(count, kManyElements / 2);
  // The first part is written here, the others each into a stream of their own, joined after.
  const std::vector<JSONStream*> others = stream_->beginParts(depth_, parts);
  std::vector<EncodeState> states(parts);
  PartedWork::run(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    JSONStream& stream = part == 0 ? *stream_ : *others[part - 1];
    const std::size_t array = part == 0 ? depth_ : 0;
    for (std::size_t i = begin; i < end; ++i) {
      JSONWriter element(&stream, stream.append(array), &states[part]);
      write(element, context, i);
    }
  });
  for (JSONStream* other : others) stream_->appendElementsOf(depth_, *other);
  stream_->endParts(others.size());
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
