// Reading JSON text into a JSONValue: strict JSON (RFC 8259) in UTF-8, numbers as doubles, the
// later of two equal keys winning, and nesting limited so hostile input cannot exhaust the stack.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mcp/JSONValue.h"
#include "mcp/UTF8.h"

namespace vx {

namespace {

using Kind = JSONError::Kind;

// Build: the reader makes the value; otherwise it only checks the text (a scan), which costs no
// allocation, and hands each top-level member's value text to `onTopMember_`.
template <bool Build>
class Reader {
 public:
  explicit Reader(std::string_view text, const JSONValue::MemberText* onTopMember = nullptr)
      : text_(text), onTopMember_(onTopMember) {}

  std::expected<JSONValue, JSONError> document() {
    skipWhiteSpace();
    auto value = readValue(1);
    if (!value) return value;
    skipWhiteSpace();
    if (pos_ != text_.size()) return fail(Kind::trailingCharacters);
    return value;
  }

 private:
  std::unexpected<JSONError> fail(Kind kind) const { return std::unexpected(JSONError{kind, pos_}); }
  std::unexpected<JSONError> failAt(Kind kind, std::size_t at) const {
    return std::unexpected(JSONError{kind, at});
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skipWhiteSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  std::expected<JSONValue, JSONError> readValue(int depth) {
    if (atEnd()) return fail(Kind::unexpectedEnd);
    switch (peek()) {
      case 'n':
        return readLiteral("null", JSONValue());
      case 't':
        return readLiteral("true", JSONValue(true));
      case 'f':
        return readLiteral("false", JSONValue(false));
      case '"': {
        std::string text;
        if (auto ok = readString(text, Build); !ok) return std::unexpected(ok.error());
        if constexpr (!Build) return JSONValue();
        return JSONValue(std::move(text));
      }
      case '[':
        return readArray(depth);
      case '{':
        return readObject(depth);
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return readNumber();
        return fail(Kind::unexpectedCharacter);
    }
  }

  std::expected<JSONValue, JSONError> readLiteral(std::string_view word, JSONValue value) {
    for (char c : word) {
      if (atEnd()) return fail(Kind::unexpectedEnd);
      if (peek() != c) return fail(Kind::unexpectedCharacter);
      ++pos_;
    }
    return value;
  }

  std::size_t skipDigits() {
    const std::size_t start = pos_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ - start;
  }

  std::expected<JSONValue, JSONError> readNumber() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (atEnd()) return fail(Kind::unexpectedEnd);
    if (peek() == '0') {
      ++pos_;
    } else if (skipDigits() == 0) {
      return fail(Kind::invalidNumber);
    }
    const std::size_t integerEnd = pos_;
    if (!atEnd() && peek() == '.') {
      ++pos_;
      if (skipDigits() == 0) return atEnd() ? fail(Kind::unexpectedEnd) : fail(Kind::invalidNumber);
    }
    long exponent = 0;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      const std::size_t signAt = pos_;
      if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
      const std::size_t digitsAt = pos_;
      if (skipDigits() == 0) return atEnd() ? fail(Kind::unexpectedEnd) : fail(Kind::invalidNumber);
      // Only the sign of an overflowing exponent matters below; clamp its size.
      const std::string_view digits = text_.substr(digitsAt, pos_ - digitsAt);
      exponent = digits.size() > 6 ? 1000000 : std::strtol(std::string(digits).c_str(), nullptr, 10);
      if (text_[signAt] == '-') exponent = -exponent;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
      // Too small to hold rounds to zero; too large to hold is refused rather than made infinite.
      const std::string_view integer = text_.substr(start, integerEnd - start);
      const bool hasWholeDigits = integer.find_first_not_of("-0") != std::string_view::npos;
      const long magnitude = static_cast<long>(integer.size()) + exponent;
      if (hasWholeDigits ? magnitude > 0 : exponent > 0) return failAt(Kind::numberOutOfRange, start);
      return JSONValue(number.front() == '-' ? -0.0 : 0.0);
    }
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
      return failAt(Kind::invalidNumber, start);
    }
    return JSONValue(value);
  }

  std::expected<char32_t, JSONError> readHex4() {
    if (text_.size() - pos_ < 4) return failAt(Kind::unexpectedEnd, text_.size());
    char32_t value = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      const char c = peek();
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return fail(Kind::invalidEscape);
      }
    }
    return value;
  }

  // After "\u": one escaped character, a surrogate pair counting as one. A lone surrogate (what a
  // JavaScript string cut inside an emoji becomes) reads as U+FFFD, as JSON readers commonly do; an
  // escape after a lone high surrogate is left for the next read.
  std::expected<char32_t, JSONError> readUnicodeEscape() {
    constexpr char32_t replacement = 0xFFFD;
    auto first = readHex4();
    if (!first) return first;
    if (*first >= 0xDC00 && *first <= 0xDFFF) return replacement;
    if (*first < 0xD800 || *first > 0xDBFF) return *first;
    if (text_.substr(pos_, 2) != "\\u") return replacement;
    const std::size_t secondAt = pos_;
    pos_ += 2;
    auto second = readHex4();
    if (!second) return second;
    if (*second < 0xDC00 || *second > 0xDFFF) {
      pos_ = secondAt;
      return replacement;
    }
    return 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00);
  }

  // Reads a string into `out`, or only checks it when `keep` is false.
  std::expected<void, JSONError> readString(std::string& out, bool keep) {
    ++pos_;  // the opening quotation mark
    while (true) {
      // Copy the plain run up to the next quotation mark, backslash or control character.
      const std::size_t runStart = pos_;
      pos_ = UTF8::plainASCIIEnd(text_, pos_);
      while (!atEnd()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++pos_;
          continue;
        }
        const std::size_t length = UTF8::sequenceLength(text_.substr(pos_));
        if (length == 0) return fail(Kind::invalidUnicode);
        pos_ += length;
      }
      if (keep) out.append(text_.substr(runStart, pos_ - runStart));
      if (atEnd()) return fail(Kind::unexpectedEnd);
      const char c = peek();
      if (c == '"') {
        ++pos_;
        return {};
      }
      if (c != '\\') return fail(Kind::controlCharacter);
      const std::size_t escapeAt = pos_;
      ++pos_;
      if (atEnd()) return fail(Kind::unexpectedEnd);
      const char escaped = peek();
      ++pos_;
      switch (escaped) {
        case '"':
          if (keep) out += '"';
          break;
        case '\\':
          if (keep) out += '\\';
          break;
        case '/':
          if (keep) out += '/';
          break;
        case 'b':
          if (keep) out += '\b';
          break;
        case 'f':
          if (keep) out += '\f';
          break;
        case 'n':
          if (keep) out += '\n';
          break;
        case 'r':
          if (keep) out += '\r';
          break;
        case 't':
          if (keep) out += '\t';
          break;
        case 'u': {
          auto codePoint = readUnicodeEscape();
          if (!codePoint) return std::unexpected(codePoint.error());
          if (keep) UTF8::append(out, *codePoint);
          break;
        }
        default:
          return failAt(Kind::invalidEscape, escapeAt);
      }
    }
  }

  // The elements or members of an array or object, from its opening bracket to `closing`;
  // `readItem` reads one of them.
  template <class ReadItem>
  std::expected<void, JSONError> readItems(int depth, char closing, ReadItem readItem) {
    if (depth > JSONValue::kMaxDepth) return fail(Kind::tooDeep);
    ++pos_;
    skipWhiteSpace();
    if (!atEnd() && peek() == closing) {
      ++pos_;
      return {};
    }
    while (true) {
      skipWhiteSpace();
      if (auto ok = readItem(); !ok) return ok;
      skipWhiteSpace();
      if (atEnd()) return fail(Kind::unexpectedEnd);
      if (peek() == closing) {
        ++pos_;
        return {};
      }
      if (peek() != ',') return fail(Kind::unexpectedCharacter);
      ++pos_;
    }
  }

  std::expected<JSONValue, JSONError> readArray(int depth) {
    JSONValue::Array elements;
    auto ok = readItems(depth, ']', [&]() -> std::expected<void, JSONError> {
      auto element = readValue(depth + 1);
      if (!element) return std::unexpected(element.error());
      if constexpr (Build) elements.push_back(std::move(*element));
      return {};
    });
    if (!ok) return std::unexpected(ok.error());
    if constexpr (!Build) return JSONValue();
    return JSONValue(std::move(elements));
  }

  std::expected<JSONValue, JSONError> readObject(int depth) {
    JSONValue::Object members;
    auto ok = readItems(depth, '}', [&]() -> std::expected<void, JSONError> {
      if (atEnd()) return fail(Kind::unexpectedEnd);
      if (peek() != '"') return fail(Kind::unexpectedCharacter);
      const bool reportsMember = !Build && depth == 1 && onTopMember_ != nullptr;
      std::string key;
      if (auto read = readString(key, Build || reportsMember); !read) return read;
      skipWhiteSpace();
      if (atEnd()) return fail(Kind::unexpectedEnd);
      if (peek() != ':') return fail(Kind::unexpectedCharacter);
      ++pos_;
      skipWhiteSpace();
      const std::size_t valueStart = pos_;
      auto value = readValue(depth + 1);
      if (!value) return std::unexpected(value.error());
      if constexpr (Build) {
        members.insert_or_assign(std::move(key), std::move(*value));
      } else if (reportsMember) {
        (*onTopMember_)(key, text_.substr(valueStart, pos_ - valueStart));
      }
      return {};
    });
    if (!ok) return std::unexpected(ok.error());
    if constexpr (!Build) return JSONValue();
    return JSONValue(std::move(members));
  }

  std::string_view text_;
  const JSONValue::MemberText* onTopMember_;
  std::size_t pos_ = 0;
};

}  // namespace

std::expected<JSONValue, JSONError> JSONValue::parse(std::string_view data) {
  return Reader<true>(data).document();
}

std::expected<void, JSONError> JSONValue::scan(std::string_view data, const MemberText& member) {
  auto checked = Reader<false>(data, &member).document();
  if (!checked) return std::unexpected(checked.error());
  return {};
}

}  // namespace vx
