#pragma once
// Writing records as JSON. A JSONWriter is a view of one value being built, in one of two layouts
// (JSONLayout). A writer for a field or an array element is valid until its parent gets its next
// field or element: write each child whole before the next.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Util/DecodingError.h"

namespace vx {

// sorted: objects keep their keys sorted; doubles are written in their shortest round-trip form
// (whole numbers without a fraction, "1"), independent of the locale; a non-finite double cannot
// be written and fails the whole write. The form of documents.
// fieldOrder: keys in the order they were written; every double as a double ("1.0", still
// independent of the locale), a non-finite one as null. The form of the recorder's working files.
enum class JSONLayout { sorted, fieldOrder };

struct EncodeState {
  std::optional<EncodingError> error;
};

class JSONStream;

class JSONWriter {
 public:
  // A writer of the value at `depth` of `stream` (see JSONStream).
  JSONWriter(JSONStream* stream, std::size_t depth, EncodeState* state)
      : stream_(stream), depth_(depth), state_(state) {}

  void writeNull();
  void writeBool(bool value);
  void writeInt64(std::int64_t value);
  void writeDouble(double value);
  void writeString(std::string_view value);
  // Makes this value an array of `values`, each written as writeDouble writes it, in one step: for
  // the short lists of numbers that documents hold by the hundred thousand.
  void writeNumbers(std::span<const double> values);
  void makeObject();
  void makeArray();

  // The value under `key` of this object (made an object first if it is not one).
  JSONWriter field(std::string_view key);
  // A new last element of this array (made an array first if it is not one).
  JSONWriter append();

  // Arrays of at least this many elements are written by writeElements.
  static constexpr std::size_t kManyElements = 16384;
  using ElementWriter = void (*)(JSONWriter& element, const void* context, std::size_t index);
  // Makes this value an array of `count` elements, element `i` written by `write(element, context,
  // i)`. A long array is written in parts on several threads; the text and the error kept are
  // those of writing element after element.
  void writeElements(std::size_t count, ElementWriter write, const void* context);

  void fail(std::string description);
  bool failed() const { return state_->error.has_value(); }

  // Conveniences over JSONCoding<T> (defined in JSONCoding.h).
  template <class T>
  void write(const T& value);
  // Writes `key`; an empty optional leaves the key out.
  template <class T>
  void set(std::string_view key, const T& value);

 private:
  JSONStream* stream_;
  std::size_t depth_;
  EncodeState* state_;
};

}  // namespace vx
