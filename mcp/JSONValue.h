#pragma once
// One JSON value, the currency of the agent protocol: every message, tool argument and tool result.
//
// A value is immutable once built; arrays and objects share their storage between copies, so
// copying is cheap and values may cross threads freely. Numbers are always doubles.
//
// Writing follows fixed rules: object keys sorted at every level, "/" unescaped, whole numbers
// with |x| < 2^53 written as integers ("1", never "1.0"), other numbers in their shortest
// round-trip form, NaN and infinities refused. Reading and writing refuse nesting deeper than
// kMaxDepth; equality, hashing and destruction never recurse without bound.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mcp/JSONError.h"

namespace vx {

class JSONValue {
 public:
  using Array = std::vector<JSONValue>;
  using Object = std::map<std::string, JSONValue, std::less<>>;

  // Declaration order gives each case's hash discriminator (0 to 5).
  enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

  static constexpr int kMaxDepth = 512;

  JSONValue() noexcept = default;
  JSONValue(std::nullptr_t) noexcept {}
  JSONValue(bool value) noexcept : storage_(value) {}
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::same_as<N, bool>) JSONValue(N value)
  noexcept : storage_(static_cast<double>(value)) {}
  JSONValue(const char* value) : storage_(std::string(value)) {}
  JSONValue(std::string_view value) : storage_(std::string(value)) {}
  JSONValue(std::string value) : storage_(std::move(value)) {}
  JSONValue(Array elements);
  JSONValue(Object members);

  // A list literal: JSONValue::array({1, "two", nullptr}).
  static JSONValue array(std::initializer_list<JSONValue> elements);
  // A key–value literal: JSONValue::object({{"a", 1}, {"b", "x"}}). A key named twice keeps its
  // later value.
  static JSONValue object(std::initializer_list<std::pair<std::string_view, JSONValue>> members);

  JSONValue(const JSONValue&) = default;
  JSONValue& operator=(const JSONValue&) = default;
  JSONValue(JSONValue&& other) noexcept : storage_(std::exchange(other.storage_, nullptr)) {}
  JSONValue& operator=(JSONValue&& other) noexcept;
  ~JSONValue();

  // One JSON text in UTF-8: an object, an array or a bare scalar, with optional white space around
  // it. Malformed text yields the reader's error and no partial value.
  static std::expected<JSONValue, JSONError> parse(std::string_view data);
  // Checks `data` exactly as `parse` would, without building anything. When the document is an
  // object, `member` hears each top-level member's key and the exact text of its value, in the
  // order they stand (so of two equal keys the later comes last). Lets a relay pass a large value
  // on as it stands.
  using MemberText = std::function<void(std::string_view key, std::string_view valueText)>;
  static std::expected<void, JSONError> scan(std::string_view data, const MemberText& member);

  struct WriteOptions {
    // One element or member per line, indented; otherwise one line without white space.
    bool pretty = false;
    // Writes "/" as "\/" (the default coding rules of the bridge's request line).
    bool escapeSlashes = false;
  };
  // The UTF-8 text of the value. Fails when the tree holds a NaN or an infinity, or nests deeper
  // than kMaxDepth. Compact text never holds a line feed.
  std::expected<std::string, JSONError> data(bool pretty = false) const;
  std::expected<std::string, JSONError> data(WriteOptions options) const;
  // The same text appended to `out`, whose room is used as it stands: a caller that writes large
  // values again and again keeps one buffer. On failure `out` holds a partial text.
  std::expected<void, JSONError> appendData(std::string& out, WriteOptions options) const;
  // The same, returning the length of the value's compact text with the same escaping: the text
  // appended less the line breaks, indentation and spaces after colons of pretty text. A caller
  // that writes pretty text so learns the compact size without walking the value again.
  std::expected<std::size_t, JSONError> appendMeasuredData(std::string& out, WriteOptions options) const;
  // A long string left out of a written text where it stands, and its place in that text.
  struct HeldText {
    std::size_t at = 0;
    std::string_view text;
  };
  static constexpr std::size_t heldBytes = std::size_t{1} << 20;
  // The compact text with every string of at least heldBytes that is plain ASCII (nothing in it
  // to escape) left where it is: `out` receives the text around such strings, their quotation
  // marks included, and `held` each of them, in order. Joined, the pieces are data()'s text; a
  // writer that gathers them (writev) sends a large value without copying it. The strings are the
  // value's own, so the value must outlive the pieces.
  std::expected<void, JSONError> appendHeldData(std::string& out, std::vector<HeldText>& held) const;
  // The pieces in order: the text around the held strings and the strings themselves.
  static std::vector<std::string_view> piecesOf(std::string_view around, const std::vector<HeldText>& held);

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::null; }

  // The member `key` of an object; nothing for a missing key and for every other kind. A member
  // holding JSON null yields a null value, not nothing.
  const JSONValue* operator[](std::string_view key) const;

  // The payload of the matching kind, else nothing; nothing converts between kinds.
  // asInt: a whole number with -2^63 <= x < 2^63.
  std::optional<std::int64_t> asInt() const;
  std::optional<double> asDouble() const;
  std::optional<bool> asBool() const;
  const std::string* asString() const;
  const Array* asArray() const;
  const Object* asObject() const;

  // Order-independent for object members; -0.0 hashes as 0.0. Levels below kMaxDepth add only
  // their kind and size.
  std::size_t hash() const;

  // Same kind and equal payloads; numbers compare as doubles (1 == 1.0, NaN != NaN), objects as
  // maps.
  friend bool operator==(const JSONValue& a, const JSONValue& b);

 private:
  using Storage = std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>,
                               std::shared_ptr<Object>>;
  // Moves the children of a container that only this value owns into `pending`, so that deep
  // trees are torn down without recursion.
  void releaseChildren(std::vector<JSONValue>& pending);

  Storage storage_ = nullptr;
};

}  // namespace vx

template <>
struct std::hash<vx::JSONValue> {
  std::size_t operator()(const vx::JSONValue& value) const { return value.hash(); }
};
