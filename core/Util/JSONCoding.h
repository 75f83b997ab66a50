#pragma once
// How each C++ type is read from and written to JSON, and the entry points that turn text into a
// record and back.
//
// A record opts in with two members:
//   static T decode(const JSONReader& r);   // reads fields with r.required / r.optional / r.value
//   void encode(JSONWriter& w) const;        // writes fields with w.set
// An enumeration without data opts in through EnumTable (EnumTable.h). Anything else specialises
// JSONCoding<T>.

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Util/CowVector.h"
#include "core/Util/Data.h"
#include "core/Util/Date.h"
#include "core/Util/EnumTable.h"
#include "core/Util/JSONReader.h"
#include "core/Util/JSONWriter.h"
#include "core/Util/LargeMemory.h"
#include "core/Util/UUID.h"

namespace vx {

class JSONWorkspace;

template <class T>
struct JSONCoding;

template <class T>
concept JSONRecord = requires(const JSONReader& r, const T& t, JSONWriter& w) {
  { T::decode(r) } -> std::same_as<T>;
  t.encode(w);
};

template <JSONRecord T>
struct JSONCoding<T> {
  static constexpr std::string_view typeName = "Dictionary";
  static T decode(const JSONReader& r) {
    if (!r.isObject()) {
      r.failTypeMismatch(typeName);
      return T{};
    }
    return T::decode(r);
  }
  static void encode(JSONWriter& w, const T& value) {
    w.makeObject();
    value.encode(w);
  }
};

template <TabledEnum E>
struct JSONCoding<E> {
  static constexpr std::string_view typeName = "String";
  static E decode(const JSONReader& r) {
    if (!r.isString()) {
      r.failTypeMismatch(typeName);
      return EnumTable<E>::cases[0].value;
    }
    const std::string raw = r.readString();
    if (auto value = enumFromRaw<E>(raw)) return *value;
    r.failDataCorrupted("Cannot initialize " + std::string(EnumTable<E>::typeName) +
                        " from invalid String value " + raw);
    return EnumTable<E>::cases[0].value;
  }
  static void encode(JSONWriter& w, E value) { w.writeString(rawValue(value)); }
};

template <>
struct JSONCoding<double> {
  static constexpr std::string_view typeName = "Double";
  static double decode(const JSONReader& r) { return r.readDouble(); }
  static void encode(JSONWriter& w, double v) { w.writeDouble(v); }
};

template <>
struct JSONCoding<bool> {
  static constexpr std::string_view typeName = "Bool";
  static bool decode(const JSONReader& r) { return r.readBool(); }
  static void encode(JSONWriter& w, bool v) { w.writeBool(v); }
};

template <>
struct JSONCoding<std::string> {
  static constexpr std::string_view typeName = "String";
  static std::string decode(const JSONReader& r) { return r.readString(); }
  static void encode(JSONWriter& w, const std::string& v) { w.writeString(v); }
};

template <std::integral I>
  requires(!std::same_as<I, bool>)
struct JSONCoding<I> {
  static constexpr std::string_view typeName = "Int";
  static I decode(const JSONReader& r) {
    const std::int64_t v = r.readInt64();
    if (r.failed()) return 0;
    if constexpr (std::is_unsigned_v<I>) {
      if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<I>::max()) {
        r.failDataCorrupted("Parsed JSON number <" + std::to_string(v) + "> does not fit in " + std::string(typeName) + ".");
        return 0;
      }
    } else if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) {
      r.failDataCorrupted("Parsed JSON number <" + std::to_string(v) + "> does not fit in " + std::string(typeName) + ".");
      return 0;
    }
    return static_cast<I>(v);
  }
  static void encode(JSONWriter& w, I v) { w.writeInt64(static_cast<std::int64_t>(v)); }
};

template <>
struct JSONCoding<UUID> {
  static constexpr std::string_view typeName = "UUID";
  static UUID decode(const JSONReader& r) {
    if (!r.isString()) {
      r.failTypeMismatch("String");
      return {};
    }
    if (auto id = UUID::fromString(r.readString())) return *id;
    r.failDataCorrupted("Attempted to decode UUID from invalid UUID string.");
    return {};
  }
  static void encode(JSONWriter& w, const UUID& v) { w.writeString(v.uuidString()); }
};

template <>
struct JSONCoding<Date> {
  static constexpr std::string_view typeName = "Date";
  static Date decode(const JSONReader& r) {
    if (!r.isString()) {
      r.failTypeMismatch("String");
      return {};
    }
    if (auto date = ISODate::parse(r.readString())) return *date;
    r.failDataCorrupted("Expected date string to be ISO8601-formatted.");
    return {};
  }
  static void encode(JSONWriter& w, const Date& v) { w.writeString(ISODate::format(v)); }
};

template <>
struct JSONCoding<Data> {
  static constexpr std::string_view typeName = "Data";
  static Data decode(const JSONReader& r) {
    if (!r.isString()) {
      r.failTypeMismatch("String");
      return {};
    }
    if (auto bytes = Base64::decode(r.readString())) return Data{std::move(*bytes)};
    r.failDataCorrupted("Encountered Data is not valid Base64.");
    return {};
  }
  static void encode(JSONWriter& w, const Data& v) { w.writeString(Base64::encode(v.bytes)); }
};

namespace json_detail {
template <class T, class Out>
void decodeArray(const JSONReader& r, Out& out) {
  if (!r.isArray()) {
    r.failTypeMismatch("Array");
    return;
  }
  const std::size_t n = r.arraySize();
  if constexpr (std::is_same_v<Out, std::vector<T>>) {
    if (n >= JSONReader::kManyElements) {
      // Long arrays are read in parts at once, each element into its own place.
      reserveLarge(out, n);
      out.resize(n);
      r.readElements([](const JSONReader& element, void* values, std::size_t index) {
        if (element.isMissing()) {
          element.failValueNotFound(JSONCoding<T>::typeName);
          return;
        }
        (*static_cast<Out*>(values))[index] = JSONCoding<T>::decode(element);
      }, &out);
      return;
    }
  }
  out.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    const JSONReader element = r.at(i);
    if (element.isMissing()) {
      element.failValueNotFound(JSONCoding<T>::typeName);
      return;
    }
    out.push_back(JSONCoding<T>::decode(element));
  }
}
template <class T, class Range>
void encodeArray(JSONWriter& w, const Range& values) {
  if constexpr (std::is_same_v<Range, std::vector<T>>) {
    if (values.size() >= JSONWriter::kManyElements) {
      w.writeElements(values.size(), [](JSONWriter& element, const void* all, std::size_t index) {
        JSONCoding<T>::encode(element, (*static_cast<const Range*>(all))[index]);
      }, &values);
      return;
    }
  }
  w.makeArray();
  for (const T& v : values) {
    JSONWriter element = w.append();
    JSONCoding<T>::encode(element, v);
  }
}
}  // namespace json_detail

template <class T>
struct JSONCoding<std::vector<T>> {
  static constexpr std::string_view typeName = "Array";
  static std::vector<T> decode(const JSONReader& r) {
    std::vector<T> out;
    json_detail::decodeArray<T>(r, out);
    return out;
  }
  static void encode(JSONWriter& w, const std::vector<T>& v) { json_detail::encodeArray<T>(w, v); }
};

template <class T>
struct JSONCoding<CowVector<T>> {
  static constexpr std::string_view typeName = "Array";
  static CowVector<T> decode(const JSONReader& r) { return CowVector<T>(JSONCoding<std::vector<T>>::decode(r)); }
  static void encode(JSONWriter& w, const CowVector<T>& v) { json_detail::encodeArray<T>(w, v.get()); }
};

// Sets are written as arrays in their sorted order.
template <class T>
struct JSONCoding<std::set<T>> {
  static constexpr std::string_view typeName = "Array";
  static std::set<T> decode(const JSONReader& r) {
    std::vector<T> items = JSONCoding<std::vector<T>>::decode(r);
    return std::set<T>(items.begin(), items.end());
  }
  static void encode(JSONWriter& w, const std::set<T>& v) { json_detail::encodeArray<T>(w, v); }
};

template <class T>
struct JSONCoding<std::map<std::string, T>> {
  static constexpr std::string_view typeName = "Dictionary";
  static std::map<std::string, T> decode(const JSONReader& r) {
    std::map<std::string, T> out;
    if (!r.isObject()) {
      r.failTypeMismatch(typeName);
      return out;
    }
    for (std::string_view key : r.keys()) {
      if (r.failed()) break;
      const JSONReader child = r[key];
      if (child.isMissing()) {
        child.failValueNotFound(JSONCoding<T>::typeName);
        break;
      }
      out.emplace(std::string(key), JSONCoding<T>::decode(child));
    }
    return out;
  }
  static void encode(JSONWriter& w, const std::map<std::string, T>& v) {
    w.makeObject();
    for (const auto& [key, value] : v) {
      JSONWriter child = w.field(key);
      JSONCoding<T>::encode(child, value);
    }
  }
};

// --- JSONReader / JSONWriter conveniences ---

template <class T>
T JSONReader::read() const {
  if (failed()) return T{};
  if (isMissing()) {
    failValueNotFound(JSONCoding<T>::typeName);
    return T{};
  }
  return JSONCoding<T>::decode(*this);
}

template <class T>
T JSONReader::required(std::string_view key) const {
  if (failed()) {
    // A key missing beside the one that failed is named with it.
    if (!hasKey(key)) failKeyNotFound(key);
    return T{};
  }
  if (!isObject()) {
    failTypeMismatch("Dictionary");
    return T{};
  }
  // One look for the key: a reader of a key that is not there holds no value.
  const JSONReader child = (*this)[key];
  if (child.value_ == nullptr) {
    failKeyNotFound(key);
    return T{};
  }
  return child.template read<T>();
}

template <class T>
std::optional<T> JSONReader::optional(std::string_view key) const {
  if (failed()) return std::nullopt;
  const JSONReader child = (*this)[key];
  if (child.isMissing()) return std::nullopt;
  T value = JSONCoding<T>::decode(child);
  if (failed()) return std::nullopt;
  return value;
}

template <class T>
T JSONReader::value(std::string_view key, T fallback) const {
  if (failed()) return fallback;
  const JSONReader child = (*this)[key];
  if (child.isMissing()) return fallback;
  T value = JSONCoding<T>::decode(child);
  if (failed()) return fallback;
  return value;
}

template <class T>
void JSONWriter::write(const T& value) {
  JSONCoding<T>::encode(*this, value);
}

namespace json_detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace json_detail

template <class T>
void JSONWriter::set(std::string_view key, const T& value) {
  if constexpr (json_detail::IsOptional<T>::value) {
    if (!value) return;
    JSONWriter child = field(key);
    child.write(*value);
  } else {
    JSONWriter child = field(key);
    child.write(value);
  }
}

// --- Text entry points ---

// A parsed JSON text. Nesting deeper than kMaxDepth is refused before parsing.
class ParsedJSON {
 public:
  static constexpr int kMaxDepth = 512;

  static std::expected<ParsedJSON, DecodingError> parse(std::string_view text);
  // The same into the room of `workspace`: valid until the workspace's next parse.
  static std::expected<ParsedJSON, DecodingError> parse(std::string_view text, JSONWorkspace& workspace);
  ParsedJSON(ParsedJSON&&) noexcept;
  ParsedJSON& operator=(ParsedJSON&&) noexcept;
  ~ParsedJSON();

  // A reader of the whole value, keeping its first error in `state`.
  JSONReader reader(DecodeState* state) const;

  template <class T>
  std::expected<T, DecodingError> decode() const {
    DecodeState state;
    T value = reader(&state).read<T>();
    if (state.error) return std::unexpected(std::move(*state.error));
    return value;
  }

 private:
  explicit ParsedJSON(std::unique_ptr<JSONDocument> document);
  std::unique_ptr<JSONDocument> document_;
};

// Text of a built JSON value in its layout, without white space.
class JSONText {
 public:
  explicit JSONText(JSONLayout layout = JSONLayout::sorted);
  // Built in the room of `workspace` (emptied first), which must outlive the text.
  JSONText(JSONLayout layout, JSONWorkspace& workspace);
  ~JSONText();
  JSONWriter writer(EncodeState& state);
  std::string dump() const;
  // The text made in the workspace's buffer: valid until the workspace's next write.
  std::string_view dumpIntoWorkspace() const;

 private:
  std::unique_ptr<JSONStream> owned_;
  JSONStream* stream_ = nullptr;
  JSONWorkspace* workspace_ = nullptr;
};

template <class T>
std::expected<T, DecodingError> decodeJSON(std::string_view text) {
  auto parsed = ParsedJSON::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return parsed->template decode<T>();
}

template <class T>
std::expected<std::string, EncodingError> encodeJSON(const T& value, JSONLayout layout = JSONLayout::sorted) {
  JSONText text(layout);
  EncodeState state;
  JSONWriter writer = text.writer(state);
  writer.write(value);
  if (state.error) return std::unexpected(std::move(*state.error));
  return text.dump();
}

// The same in the room of `workspace`: the text is valid until the workspace's next write.
template <class T>
std::expected<std::string_view, EncodingError> encodeJSON(const T& value, JSONWorkspace& workspace,
                                                          JSONLayout layout = JSONLayout::sorted) {
  JSONText text(layout, workspace);
  EncodeState state;
  JSONWriter writer = text.writer(state);
  writer.write(value);
  if (state.error) return std::unexpected(std::move(*state.error));
  return text.dumpIntoWorkspace();
}

}  // namespace vx
