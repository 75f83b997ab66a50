#pragma once
// The value a JSONWriter builds: nodes in one array, keys and strings in one buffer, written out
// as text in one pass (keys sorted bytewise, or in the order written, as the layout says). Numbers
// and strings are written exactly as the JSON library writes them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/JSONWriter.h"

namespace vx {

class JSONTree {
 public:
  enum class Kind : std::uint8_t { null, boolean, integer, floating, string, array, object };
  static constexpr std::uint32_t none = UINT32_MAX;

  explicit JSONTree(JSONLayout layout);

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

  // Nodes live in blocks that never move, so a growing tree copies nothing.
  static constexpr std::uint32_t kBlockBits = 16;
  Node& at(std::uint32_t index) { return blocks_[index >> kBlockBits][index & ((1u << kBlockBits) - 1)]; }
  const Node& at(std::uint32_t index) const {
    return blocks_[index >> kBlockBits][index & ((1u << kBlockBits) - 1)];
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
};

}  // namespace vx
