#pragma once
// Reading records from JSON. A JSONReader is a cheap view of one value (or of its absence) at a
// coding path; the first error met is kept in a DecodeState shared by the whole read, and every
// read after it returns a default, so a decoder can read field after field and check once.
//
// Rules every record shares: a missing key and a null value both count as missing; keys a record
// does not read are ignored; integers are strict (a fractional or out-of-range number is a type
// mismatch, never a cast).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Util/DecodingError.h"
#include "core/Util/JSONDocument.h"

namespace vx {

struct DecodeState {
  std::optional<DecodingError> error;
};

class JSONReader {
 public:
  // A reader of `value` (nullptr: absent) of `document` at the root of a read.
  JSONReader(const JSONDocument* document, const JSONNode* value, DecodeState* state)
      : document_(document), value_(value), state_(state) {}

  // The tests and steps below run for every value of a document: they are inline.
  bool failed() const { return state_->error.has_value(); }
  // Absent, or present and null.
  bool isMissing() const { return value_ == nullptr || value_->kind == JSONNode::Kind::null; }
  bool isObject() const { return is(JSONNode::Kind::object); }
  bool isArray() const { return is(JSONNode::Kind::array); }
  bool isString() const { return is(JSONNode::Kind::string); }
  bool isNumber() const { return value_ != nullptr && value_->isNumber(); }
  bool isBool() const { return is(JSONNode::Kind::boolean); }
  bool hasKey(std::string_view key) const { return isObject() && document_->find(*value_, key) != nullptr; }

  // The value under `key` (absent when this is no object or lacks the key).
  JSONReader operator[](std::string_view key) const {
    if (isObject()) {
      if (const JSONMember* member = document_->find(*value_, key))
        return JSONReader(document_, &document_->node(*member), this, member->key(), -1, state_);
    }
    return JSONReader(document_, nullptr, this, key, -1, state_);
  }
  // Element `index` of an array.
  JSONReader at(std::size_t index) const {
    const JSONNode* child = nullptr;
    if (isArray() && index < value_->count) child = &document_->element(*value_, index);
    return JSONReader(document_, child, this, {}, static_cast<std::int64_t>(index), state_);
  }
  // The number of elements; 0 for anything but an array.
  std::size_t arraySize() const { return isArray() ? value_->count : 0; }
  // Object keys in their stored (sorted) order; empty for anything but an object.
  std::vector<std::string_view> keys() const;

  // Arrays of at least this many elements are read by readElements.
  static constexpr std::size_t kManyElements = 16384;
  using ElementReader = void (*)(const JSONReader& element, void* context, std::size_t index);
  // Reads every element of this array with `read`, in parts on several threads when the array is
  // long, each part up to its first error. The error kept is the one a read of element after element
  // would have met first.
  void readElements(ElementReader read, void* context) const;

  // When this is an array whose first `out.size()` elements are numbers (and the read has not
  // failed), reads them into `out`; otherwise reads nothing and says no, for the caller to read
  // element by element and meet the fault there. For the short lists of numbers of long documents.
  bool readNumbers(std::span<double> out) const {
    if (failed() || !isArray() || value_->count < out.size()) return false;
    const JSONNode* elements = document_->nodesOf(*value_);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!elements[i].isNumber()) return false;
      out[i] = elements[i].asDouble();
    }
    return true;
  }

  // Primitive reads of this value. A wrong type records a type mismatch and returns a default.
  double readDouble() const {
    if (!failed() && isNumber()) return value_->asDouble();
    return readDoubleFailing();
  }
  std::int64_t readInt64() const;
  bool readBool() const;
  std::string readString() const;

  // For an enumeration case with data: the index of the one key of this object that names a case
  // (`cases[i].name`). Keys that name no case are ignored; none or several record a type mismatch
  // "Invalid number of keys found, expected one.", and a value that is no object one of its own.
  template <class Cases>
  std::optional<std::size_t> caseKey(const Cases& cases) const {
    if (failed()) return std::nullopt;
    if (!isObject()) {
      failTypeMismatch("Dictionary");
      return std::nullopt;
    }
    std::optional<std::size_t> found;
    int caseKeys = 0;
    for (std::string_view key : keys()) {
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].name == key) {
          found = i;
          ++caseKeys;
        }
      }
    }
    if (caseKeys == 1) return found;
    failInvalidCaseKeys();
    return std::nullopt;
  }

  // Records an error at this value's path (the first error of a read wins).
  void failTypeMismatch(std::string_view expectedType) const;
  void failValueNotFound(std::string_view expectedType) const;
  void failDataCorrupted(std::string description) const;
  void failInvalidCaseKeys() const;
  // Records that this object lacks `key`.
  void failKeyNotFound(std::string_view key) const;

  CodingPath codingPath() const;
  DecodeState* state() const { return state_; }

  // Conveniences over JSONCoding<T> (defined in JSONCoding.h).
  template <class T>
  T read() const;
  // A required key: absence is keyNotFound, null is valueNotFound.
  template <class T>
  T required(std::string_view key) const;
  // An optional key: absence and null give nothing.
  template <class T>
  std::optional<T> optional(std::string_view key) const;
  // A key with a default: absence and null give `fallback`.
  template <class T>
  T value(std::string_view key, T fallback) const;

 private:
  JSONReader(const JSONDocument* document, const JSONNode* value, const JSONReader* parent, std::string_view key,
             std::int64_t index, DecodeState* state)
      : document_(document), value_(value), parent_(parent), key_(key), index_(index), state_(state) {}
  std::string foundDescription() const;
  bool is(JSONNode::Kind kind) const { return value_ != nullptr && value_->kind == kind; }
  // readDouble of a value that is no number, or after the read has failed.
  double readDoubleFailing() const;

  const JSONDocument* document_ = nullptr;
  const JSONNode* value_ = nullptr;
  const JSONReader* parent_ = nullptr;
  std::string_view key_;
  std::int64_t index_ = -1;
  DecodeState* state_ = nullptr;
};

}  // namespace vx
