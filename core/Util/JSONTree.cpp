#include "core/Util/JSONTree.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/Util/LargeMemory.h"

namespace vx {

namespace {

// A string as the JSON library writes it (quotation marks, the short escapes, \u00xx for the other
// control characters, everything else as it is). Text that is not UTF-8 is left to the library,
// which writes each bad sequence as U+FFFD.
void writeString(std::string& out, std::string_view text) {
  // Most texts (every key) are printable ASCII that needs no escape: written as they are.
  const bool plain = std::ranges::all_of(text, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  if (!simdjson::validate_utf8(text.data(), text.size())) {
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: {
        constexpr char digits[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
        out.append(escaped, sizeof escaped);
      }
    }
  }
  out.append(text, run, text.size() - run);
  out.push_back('"');
}

void writeInteger(std::string& out, std::int64_t value) {
  std::array<char, 24> digits;
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

// As the JSON library writes a double: the shortest text that reads back the same, ".0" after a
// whole number, "null" for what is not finite.
void writeDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 64> digits;
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

JSONTree::JSONTree(JSONLayout layout) : layout_(layout) { (void)newNode(); }

void JSONTree::clear(JSONLayout layout) {
  layout_ = layout;
  count_ = 0;
  buffer_.clear();
  runsUsed_ = 0;
  (void)newNode();
}

std::vector<JSONTree::RunRoom> JSONTree::makeRuns(std::uint32_t array, std::size_t runs) {
  reset(array, Kind::array);
  // Made before any is handed out, so that none moves afterwards.
  if (runTexts_.size() < runsUsed_ + runs) runTexts_.resize(runsUsed_ + runs);
  while (elementTrees_.size() < runs) elementTrees_.push_back(std::make_unique<JSONTree>(layout_));
  std::vector<RunRoom> room;
  room.reserve(runs);
  for (std::size_t i = 0; i < runs; ++i) {
    const std::uint32_t run = link(array);
    at(run).kind = Kind::raw;
    at(run).textBegin = static_cast<std::uint32_t>(runsUsed_);
    std::string& text = runTexts_[runsUsed_++];
    text.clear();
    room.push_back({elementTrees_[i].get(), &text});
  }
  return room;
}

std::uint32_t JSONTree::newNode() {
  if (blockOf(count_ + kFirstBlock) == blocks_.size()) {
    // Each node is written here before it is read: the block is not cleared beforehand.
    const std::size_t nodes = static_cast<std::size_t>(kFirstBlock) << blocks_.size();
    blocks_.push_back(std::make_unique_for_overwrite<Node[]>(nodes));
    adviseHugePages(blocks_.back().get(), sizeof(Node) * nodes);
  }
  at(count_) = Node{};
  return count_++;
}

void JSONTree::reset(std::uint32_t node, Kind kind) {
  Node& n = at(node);
  n.kind = kind;
  n.firstChild = n.lastChild = none;
  n.childCount = 0;
}

void JSONTree::setBool(std::uint32_t node, bool value) {
  reset(node, Kind::boolean);
  at(node).boolean = value;
}

void JSONTree::setInteger(std::uint32_t node, std::int64_t value) {
  reset(node, Kind::integer);
  at(node).number.integer = value;
}

void JSONTree::setDouble(std::uint32_t node, double value) {
  reset(node, Kind::floating);
  at(node).number.floating = value;
}

void JSONTree::setString(std::uint32_t node, std::string_view value) {
  reset(node, Kind::string);
  at(node).textBegin = static_cast<std::uint32_t>(buffer_.size());
  at(node).textLength = static_cast<std::uint32_t>(value.size());
  appendToBuffer(value);
}

void JSONTree::makeObject(std::uint32_t node) {
  if (at(node).kind != Kind::object) reset(node, Kind::object);
}

void JSONTree::makeArray(std::uint32_t node) {
  if (at(node).kind != Kind::array) reset(node, Kind::array);
}

void JSONTree::appendToBuffer(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > buffer_.capacity()) {
    reserveLargeText(buffer_, std::max(2 * buffer_.capacity(), buffer_.size() + bytes.size()));
  }
  buffer_.append(bytes);
}

std::uint32_t JSONTree::link(std::uint32_t parent) {
  const std::uint32_t child = newNode();
  Node& p = at(parent);
  if (p.lastChild == none) {
    p.firstChild = child;
  } else {
    at(p.lastChild).next = child;
  }
  p.lastChild = child;
  ++p.childCount;
  return child;
}

std::uint32_t JSONTree::field(std::uint32_t object, std::string_view name) {
  makeObject(object);
  for (std::uint32_t c = at(object).firstChild; c != none; c = at(c).next) {
    if (key(at(c)) == name) return c;
  }
  const std::uint32_t child = link(object);
  at(child).keyBegin = static_cast<std::uint32_t>(buffer_.size());
  at(child).keyLength = static_cast<std::uint32_t>(name.size());
  appendToBuffer(name);
  return child;
}

std::uint32_t JSONTree::append(std::uint32_t array) {
  makeArray(array);
  return link(array);
}

std::string JSONTree::text() const {
  std::string out;
  writeText(out);
  return out;
}

void JSONTree::writeText(std::string& out) const {
  out.clear();
  appendText(out);
}

void JSONTree::appendText(std::string& out) const {
  std::size_t runBytes = 0;
  for (std::size_t i = 0; i < runsUsed_; ++i) runBytes += runTexts_[i].size();
  reserveLargeText(out, out.size() + buffer_.size() + runBytes + std::size_t{count_} * 8);
  write(out, root());
}

void JSONTree::write(std::string& out, std::uint32_t index) const {
  const Node& n = at(index);
  switch (n.kind) {
    case Kind::null:
      out += "null";
      return;
    case Kind::boolean:
      out += n.boolean ? "true" : "false";
      return;
    case Kind::integer:
      writeInteger(out, n.number.integer);
      return;
    case Kind::floating:
      writeDouble(out, n.number.floating);
      return;
    case Kind::string:
      writeString(out, std::string_view(buffer_).substr(n.textBegin, n.textLength));
      return;
    case Kind::raw:
      out += runTexts_[n.textBegin];
      return;
    case Kind::array: {
      out.push_back('[');
      for (std::uint32_t c = n.firstChild; c != none; c = at(c).next) {
        if (c != n.firstChild) out.push_back(',');
        write(out, c);
      }
      out.push_back(']');
      return;
    }
    case Kind::object: {
      // The members in the order they are written: most objects are small, and their order is
      // found without an allocation.
      std::array<std::uint32_t, 24> few;
      std::vector<std::uint32_t> many;
      std::uint32_t* members = few.data();
      if (n.childCount > few.size()) {
        many.resize(n.childCount);
        members = many.data();
      }
      std::uint32_t count = 0;
      for (std::uint32_t c = n.firstChild; c != none; c = at(c).next) members[count++] = c;
      if (layout_ == JSONLayout::sorted) {
        std::sort(members, members + count, [&](std::uint32_t a, std::uint32_t b) { return key(at(a)) < key(at(b)); });
      }
      out.push_back('{');
      for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0) out.push_back(',');
        writeString(out, key(at(members[i])));
        out.push_back(':');
        write(out, members[i]);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace vx
