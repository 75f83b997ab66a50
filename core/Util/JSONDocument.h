#pragma once
// A parsed JSON text as a compact, read-only tree: one array of nodes and one of object members,
// with strings pointing into the parser's own buffers. It reads the way the documents have always
// been read (strict JSON, a UTF-8 byte order mark skipped, object keys sorted bytewise with the
// later of two equal keys winning, integers told apart from fractions) at a fraction of the cost
// of a tree of heap-allocated values.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct JSONNode {
  enum class Kind : std::uint8_t { null, boolean, signedInteger, unsignedInteger, floating, string, array, object };

  Kind kind = Kind::null;
  bool boolean = false;
  // Elements of an array, members of an object, bytes of a string.
  std::uint32_t count = 0;
  // The first element (an index into the nodes) or the first member (an index into the members).
  std::uint32_t first = 0;
  union {
    std::int64_t signedValue;
    std::uint64_t unsignedValue;
    double floatingValue;
    const char* chars;
  } value{};

  bool isNumber() const { return kind == Kind::signedInteger || kind == Kind::unsignedInteger || kind == Kind::floating; }
  std::string_view text() const { return {value.chars, count}; }
  // Any number as a double.
  double asDouble() const;
};

struct JSONMember {
  std::string_view key;
  std::uint32_t node = 0;
};

class JSONDocument {
 public:
  // Nothing when the text is not one JSON value (nesting is limited by the caller).
  static std::optional<JSONDocument> parse(std::string_view text);
  JSONDocument(JSONDocument&&) noexcept;
  JSONDocument& operator=(JSONDocument&&) noexcept;
  ~JSONDocument();

  const JSONNode& root() const { return nodes_.front(); }
  const JSONNode& element(const JSONNode& array, std::size_t index) const { return nodes_[array.first + index]; }
  const JSONNode& node(const JSONMember& member) const { return nodes_[member.node]; }
  // The members of an object, sorted by key, each key once.
  const JSONMember* membersBegin(const JSONNode& object) const { return members_.data() + object.first; }
  const JSONMember* membersEnd(const JSONNode& object) const { return members_.data() + object.first + object.count; }
  const JSONMember* find(const JSONNode& object, std::string_view key) const;

 private:
  struct Parser;
  class Builder;
  JSONDocument();

  std::vector<JSONNode> nodes_;
  std::vector<JSONMember> members_;
  // What the strings point into: the fast parser's buffers, or texts kept here by the fallback.
  std::unique_ptr<Parser> parser_;
  std::deque<std::string> texts_;
};

}  // namespace vx
