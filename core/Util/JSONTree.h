#pragma once
// The value a JSONWriter builds: nodes in one array, keys and strings in one buffer, written out
// as text in one pass (keys sorted bytewise, or in the order written, as the layout says). Numbers
// and strings are written exactly as the JSON library writes them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/JSONWriter.h"

namespace vx {

class JSONTree {
 public:
  // raw: text written as it stands (a run of an array's elements).
  enum class Kind : std::uint8_t { null, boolean, integer, floating, string, array, object, raw };
  static constexpr std::uint32_t none = UINT32_MAX;

  explicit JSONTree(JSONLayout layout);

  // Empties the tree for a new value in `layout`, keeping its room for the next value.
  void clear(JSONLayout layout);

  JSONLayout layout() const { return layout_; }
  std::uint32_t root() const { return 0; }

  void setNull(std::uint32_t node) { reset(node, Kind::null); }
  void setBool(std::uint32_t node, bool value);
  void setInteger(std::uint32_t node, std::int64_t value);
  void setDouble(std::uint32_t node, double value);
  void setString(std::uint32_t node, std::string_view value);
  void makeObject(std::uint32_t node);
  void makeArray(std::uint32_t node);
  // The member `key` of an object (made an object first): an existing key keeps its place and value.
  std::uint32_t field(std::uint32_t object, std::string_view key);
  // A new null last element of an array (made an array first).
  std::uint32_t append(std::uint32_t array);

  // The text of the whole value, without white space.
  std::string text() const;
  // The same into `out` (emptied first, its capacity kept).
  void writeText(std::string& out) const;
  // The same appended to `out`.
  void appendText(std::string& out) const;

  // Room for writing one run of an array's elements as text: a tree to build each element in, and
  // the text of the run.
  struct RunRoom {
    JSONTree* elementTree;
    std::string* text;
  };
  // Makes `array` an array of `runs` runs, each written out as its text stands (elements joined by
  // commas), and hands out the room for them, which the tree keeps for its next value.
  std::vector<RunRoom> makeRuns(std::uint32_t array, std::size_t runs);

 private:
  struct Node {
    Kind kind = Kind::null;
    bool boolean = false;
    std::uint32_t firstChild = none;
    std::uint32_t lastChild = none;
    std::uint32_t next = none;
    std::uint32_t childCount = 0;
    // Key (as a member) and string text, in the buffer.
    std::uint32_t keyBegin = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t textBegin = 0;
    std::uint32_t textLength = 0;
    union {
      std::int64_t integer;
      double floating;
    } number{};
  };

  // Nodes live in blocks that never move, so a growing tree copies nothing. Each block is twice
  // the size of the one before, from kFirstBlock nodes: a small document (a tool's answer, one
  // element of a long array) takes little room, a long one few blocks. Node i lives in block
  // bit_width(i + kFirstBlock) - 1 - kFirstBlockBits.
  static constexpr std::uint32_t kFirstBlockBits = 6;
  static constexpr std::uint64_t kFirstBlock = std::uint64_t{1} << kFirstBlockBits;
  static std::size_t blockOf(std::uint64_t shifted) {
    return static_cast<std::size_t>(std::bit_width(shifted)) - 1 - kFirstBlockBits;
  }
  Node& at(std::uint32_t index) {
    const std::uint64_t shifted = index + kFirstBlock;
    const std::size_t block = blockOf(shifted);
    return blocks_[block][shifted - (kFirstBlock << block)];
  }
  const Node& at(std::uint32_t index) const {
    const std::uint64_t shifted = index + kFirstBlock;
    const std::size_t block = blockOf(shifted);
    return blocks_[block][shifted - (kFirstBlock << block)];
  }
  std::uint32_t newNode();

  void reset(std::uint32_t node, Kind kind);
  void appendToBuffer(std::string_view bytes);
  std::uint32_t link(std::uint32_t parent);
  std::string_view key(const Node& node) const { return std::string_view(buffer_).substr(node.keyBegin, node.keyLength); }
  void write(std::string& out, std::uint32_t node) const;

  JSONLayout layout_;
  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::uint32_t count_ = 0;
  std::string buffer_;
  // The runs of raw text (a raw node's textBegin indexes them) and the trees their elements are
  // built in; kept, with their room, across clear().
  std::vector<std::string> runTexts_;
  std::vector<std::unique_ptr<JSONTree>> elementTrees_;
  std::size_t runsUsed_ = 0;
};

}  // namespace vx
