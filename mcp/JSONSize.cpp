#include "mcp/JSONSize.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "mcp/JSONNumberText.h"
#include "mcp/UTF8.h"

namespace vx::JSONSize {
namespace {

std::size_t numberSize(double x) {
  if (!std::isfinite(x)) return 4;
  std::array<char, JSONNumberText::kRoom> buffer;
  return static_cast<std::size_t>(JSONNumberText::write(buffer.data(), x) - buffer.data());
}

// Per byte of a word, 0x80 where the byte is zero and 0 elsewhere (exact, unlike the quick test
// for any zero byte).
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
std::uint64_t zeroBytes(std::uint64_t word) { return ~(((word & kLows) + kLows) | word | kLows); }

// The escaped length of one byte or UTF-8 sequence at `i`, which it passes.
std::size_t escapedAt(std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c >= 0x80) {
    const std::size_t length = UTF8::sequenceLength(text.substr(i));
    // A byte that is not UTF-8 is written as U+FFFD.
    i += length > 0 ? length : 1;
    return length > 0 ? length : 3;
  }
  ++i;
  if (c >= 0x20) return c == '"' || c == '\\' ? 2 : 1;
  const bool short_ = c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t';
  return short_ ? 2 : 6;
}

// The quoted, escaped text as the writer makes it. Eight bytes are looked at a time: quotation
// marks, backslashes and line feeds (pretty JSON inside a text is full of them) add one byte each
// and are counted at once; a word with any other control byte or a byte from 0x80 is looked at
// byte by byte.
std::size_t stringSize(std::string_view text) {
  std::size_t size = 2;
  std::size_t i = 0;
  while (text.size() - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t quotes = zeroBytes(word ^ (kOnes * '"'));
    const std::uint64_t backslashes = zeroBytes(word ^ (kOnes * '\\'));
    const std::uint64_t lineFeeds = zeroBytes(word ^ (kOnes * '\n'));
    const std::uint64_t controls = zeroBytes(word & (kOnes * 0xE0));
    if (((word & (kOnes * 0x80)) | (controls & ~lineFeeds)) == 0) {
      // One high bit in each byte counted; summed into the top byte by the multiplication.
      size += 8 + static_cast<std::size_t>((((quotes | backslashes | lineFeeds) >> 7) * kOnes) >> 56);
      i += 8;
      continue;
    }
    // Up to the end of this word, and on through any sequence that crosses it.
    for (const std::size_t end = i + 8; i < end;) size += escapedAt(text, i);
  }
  while (i < text.size()) size += escapedAt(text, i);
  return size;
}

class Counter {
 public:
  explicit Counter(std::size_t most) : left_(most) {}

  bool add(const JSONValue& value) {
    if (const std::string* text = value.asString()) return take(stringSize(*text));
    if (const JSONValue::Array* elements = value.asArray()) {
      if (!take(2 + (elements->empty() ? 0 : elements->size() - 1))) return false;
      for (const JSONValue& element : *elements) {
        if (!add(element)) return false;
      }
      return true;
    }
    if (const JSONValue::Object* members = value.asObject()) {
      if (!take(2 + (members->empty() ? 0 : members->size() - 1))) return false;
      for (const auto& [key, member] : *members) {
        if (!take(stringSize(key) + 1) || !add(member)) return false;
      }
      return true;
    }
    if (const auto number = value.asDouble()) return take(numberSize(*number));
    if (const auto flag = value.asBool()) return take(*flag ? 4 : 5);
    return take(4);
  }

  std::size_t used(std::size_t most) const { return most - left_; }

 private:
  bool take(std::size_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

  std::size_t left_;
};

}  // namespace

std::size_t ofString(std::string_view text) { return stringSize(text); }

std::optional<std::size_t> compact(const JSONValue& value, std::size_t most) {
  Counter counter(most);
  if (!counter.add(value)) return std::nullopt;
  return counter.used(most);
}

}  // namespace vx::JSONSize
