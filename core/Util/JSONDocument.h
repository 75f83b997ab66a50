#pragma once
// A parsed JSON text as a compact, read-only tree: one array of nodes and one of object members,
// with strings pointing into the parser's own buffers. It reads the way the documents have always
// been read (strict JSON, a UTF-8 byte order mark skipped, object keys sorted bytewise with the
// later of two equal keys winning, integers told apart from fractions) at a fraction of the cost
// of a tree of heap-allocated values.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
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
  // Sixteen bytes a value: a long document has millions of them, all in fresh memory on a first read.
  union {
    std::int64_t signedValue;
    std::uint64_t unsignedValue;
    double floatingValue;
    const char* chars;
    // The first element (an index into the nodes) or the first member (an index into the members).
    std::uint32_t first;
  } value{};

  bool isNumber() const { return kind == Kind::signedInteger || kind == Kind::unsignedInteger || kind == Kind::floating; }
  std::string_view text() const { return {value.chars, count}; }
  // Any number as a double.
  double asDouble() const {
    switch (kind) {
      case Kind::signedInteger:
        return static_cast<double>(value.signedValue);
      case Kind::unsignedInteger:
        return static_cast<double>(value.unsignedValue);
      default:
        return value.floatingValue;
    }
  }
};

struct JSONMember {
  JSONMember() = default;
  JSONMember(std::string_view key, std::uint32_t node)
      : keyChars(key.data()), keyLength(static_cast<std::uint32_t>(key.size())), node(node) {}
  std::string_view key() const { return {keyChars, keyLength}; }

  // Sixteen bytes, as a value.
  const char* keyChars = nullptr;
  std::uint32_t keyLength = 0;
  std::uint32_t node = 0;
};

class JSONDocument {
 public:
  struct Parser;
  // What a parse fills. A document either owns its storage or borrows one that a long-lived owner
  // keeps (a JSONWorkspace), so that the room of one parse is reused by the next: a parse clears
  // what the storage holds and keeps its capacity.
  struct Storage {
    Storage();
    Storage(Storage&&) noexcept;
    Storage& operator=(Storage&&) noexcept;
    ~Storage();
    std::unique_ptr<Parser> parser;
    std::vector<JSONNode> nodes;
    std::vector<JSONMember> members;
    // Texts kept here by the fallback reader, which the strings point into.
    std::deque<std::string> texts;
  };

  // The fast parser reads this many bytes past the end of a text; a caller that knows them to be
  // readable (a buffer with that much spare capacity) spares the parser a copy of the text.
  static constexpr std::size_t kReadPadding = 64;

  // Nothing when the text is not one JSON value (nesting is limited by the caller).
  static std::optional<JSONDocument> parse(std::string_view text);
  // The same into `storage`, which the document borrows: valid until the storage's next parse. A
  // value with more than `maxDepth` arrays and objects around one another is refused. `padded`:
  // kReadPadding bytes past the end of `text` may be read.
  enum class Refusal { notJSON, tooDeep };
  static std::expected<JSONDocument, Refusal> parse(std::string_view text, Storage& storage, std::size_t maxDepth,
                                                    bool padded = false);
  // The same in storage of the document's own.
  static std::expected<JSONDocument, Refusal> parse(std::string_view text, std::size_t maxDepth);
  JSONDocument(JSONDocument&&) noexcept;
  JSONDocument& operator=(JSONDocument&&) noexcept;
  ~JSONDocument();

  const JSONNode& root() const { return nodes_[0]; }
  const JSONNode& element(const JSONNode& array, std::size_t index) const {
    return nodes_[array.value.first + index];
  }
  const JSONNode& node(const JSONMember& member) const { return nodes_[member.node]; }
  // The elements of an array, one after another.
  const JSONNode* nodesOf(const JSONNode& array) const { return nodes_ + array.value.first; }
  // The members of an object, sorted by key, each key once.
  const JSONMember* membersBegin(const JSONNode& object) const { return members_ + object.value.first; }
  const JSONMember* membersEnd(const JSONNode& object) const {
    return members_ + object.value.first + object.count;
  }
  const JSONMember* find(const JSONNode& object, std::string_view key) const {
    // A binary search of the sorted keys, run for every key a record reads: inline.
    const JSONMember* begin = membersBegin(object);
    std::size_t count = object.count;
    while (count > 0) {
      const std::size_t half = count / 2;
      if (isBefore(begin[half].key(), key)) {
        begin += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return begin != membersEnd(object) && begin->key() == key ? begin : nullptr;
  }

 private:
  class Builder;
  JSONDocument() = default;

  // Keys in bytewise order; most differ in their first byte, which is compared without a call.
  static bool isBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a.front() != b.front())
      return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
    return a < b;
  }

  std::unique_ptr<Storage> owned_;
  const JSONNode* nodes_ = nullptr;
  const JSONMember* members_ = nullptr;
};

}  // namespace vx
