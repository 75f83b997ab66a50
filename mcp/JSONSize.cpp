#include "mcp/JSONSize.h"

#include <array>
#include <cmath>
#include <cstdint>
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

// The quoted, escaped text as the writer makes it.
std::size_t stringSize(std::string_view text) {
  std::size_t size = 2;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t plainEnd = UTF8::plainASCIIEnd(text, i);
    size += plainEnd - i;
    i = plainEnd;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++size;
      ++i;
    } else if (c >= 0x80) {
      const std::size_t length = UTF8::sequenceLength(text.substr(i));
      // A byte that is not UTF-8 is written as U+FFFD.
      size += length > 0 ? length : 3;
      i += length > 0 ? length : 1;
    } else {
      const bool short_ =
          c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t';
      size += short_ ? 2 : 6;
      ++i;
    }
  }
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

std::optional<std::size_t> compact(const JSONValue& value, std::size_t most) {
  Counter counter(most);
  if (!counter.add(value)) return std::nullopt;
  return counter.used(most);
}

}  // namespace vx::JSONSize
