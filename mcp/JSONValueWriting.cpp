// Writing a JSONValue as text: sorted keys, "/" unescaped unless asked, integers without a
// decimal point, doubles in their shortest round-trip form, independent of the locale.

#include <array>
#include <cmath>

#include "core/Util/LargeMemory.h"
#include "mcp/JSONNumberText.h"
#include "mcp/JSONValue.h"
#include "mcp/UTF8.h"

namespace vx {

namespace {

constexpr std::size_t kLargeString = std::size_t{1} << 20;
constexpr std::size_t kRoomAfterLargeString = std::size_t{64} << 10;

// Whether a string is written as it stands: printable ASCII without '"' or '\\'.
bool isPlainASCII(std::string_view text) {
  for (std::size_t i = UTF8::plainASCIIEnd(text, 0); i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

class Writer {
 public:
  // With `held`, long plain strings are left out of `out` and listed there (appendHeldData).
  Writer(JSONValue::WriteOptions options, std::string& out, std::vector<JSONValue::HeldText>* held = nullptr)
      : options_(options), out_(out), held_(held) {}

  std::expected<void, JSONError> write(const JSONValue& value, int depth) {
    switch (value.kind()) {
      case JSONValue::Kind::null:
        out_ += "null";
        return {};
      case JSONValue::Kind::boolean:
        out_ += *value.asBool() ? "true" : "false";
        return {};
      case JSONValue::Kind::number:
        return writeNumber(*value.asDouble());
      case JSONValue::Kind::string:
        writeString(*value.asString());
        return {};
      case JSONValue::Kind::array:
        return writeArray(*value.asArray(), depth);
      case JSONValue::Kind::object:
        return writeObject(*value.asObject(), depth);
    }
    return {};
  }

  // Bytes of pretty layout written so far: line breaks, indentation and spaces after colons.
  std::size_t layoutBytes() const { return layout_; }

 private:
  std::expected<void, JSONError> writeNumber(double x) {
    if (!std::isfinite(x)) return std::unexpected(JSONError{JSONError::Kind::nonFiniteNumber, 0});
    std::array<char, JSONNumberText::kRoom> buffer;
    out_.append(buffer.data(), JSONNumberText::write(buffer.data(), x));
    return {};
  }

  void writeString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (held_ && text.size() >= JSONValue::heldBytes && !options_.escapeSlashes && isPlainASCII(text)) {
      out_ += '"';
      held_->push_back({out_.size(), text});
      out_ += '"';
      return;
    }
    // Room for a long string and what usually follows it at once: growing by doubling would copy
    // the text written so far into fresh memory, which costs more than the writing.
    if (text.size() >= kLargeString)
      reserveLargeText(out_, out_.size() + text.size() + kRoomAfterLargeString);
    out_ += '"';
    std::size_t run = 0;  // start of the plain characters not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
      if (!options_.escapeSlashes) {
        i = UTF8::plainASCIIEnd(text, i);
        if (i == text.size()) break;
      }
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && !(c == '/' && options_.escapeSlashes)) {
        ++i;
        continue;
      }
      if (c >= 0x80) {
        if (const std::size_t length = UTF8::sequenceLength(text.substr(i)); length > 0) {
          i += length;
          continue;
        }
      }
      out_.append(text.substr(run, i - run));
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '/':
          out_ += "\\/";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          if (c < 0x20) {
            out_ += "\\u00";
            out_ += kHex[c >> 4];
            out_ += kHex[c & 0xF];
          } else {
            // Text built in code may hold bytes that are not UTF-8; they become U+FFFD so the
            // output stays valid.
            UTF8::append(out_, U'\uFFFD');
          }
      }
      run = ++i;
    }
    out_.append(text.substr(run));
    out_ += '"';
  }

  void newLine(int depth) {
    if (!options_.pretty) return;
    const std::size_t indent = static_cast<std::size_t>(depth) * 2;
    out_ += '\n';
    out_.append(indent, ' ');
    layout_ += 1 + indent;
  }

  std::expected<void, JSONError> writeArray(const JSONValue::Array& array, int depth) {
    if (depth > JSONValue::kMaxDepth) return std::unexpected(JSONError{JSONError::Kind::valueTooDeep, 0});
    out_ += '[';
    bool first = true;
    for (const JSONValue& element : array) {
      if (!first) out_ += ',';
      first = false;
      newLine(depth);
      if (auto ok = write(element, depth + 1); !ok) return ok;
    }
    if (!array.empty()) newLine(depth - 1);
    out_ += ']';
    return {};
  }

  std::expected<void, JSONError> writeObject(const JSONValue::Object& object, int depth) {
    if (depth > JSONValue::kMaxDepth) return std::unexpected(JSONError{JSONError::Kind::valueTooDeep, 0});
    out_ += '{';
    bool first = true;
    // The map keeps its keys in ascending byte order, which is the sorted order of the output.
    for (const auto& [key, value] : object) {
      if (!first) out_ += ',';
      first = false;
      newLine(depth);
      writeString(key);
      if (options_.pretty) {
        out_ += ": ";
        ++layout_;
      } else {
        out_ += ':';
      }
      if (auto ok = write(value, depth + 1); !ok) return ok;
    }
    if (!object.empty()) newLine(depth - 1);
    out_ += '}';
    return {};
  }

  JSONValue::WriteOptions options_;
  std::string& out_;
  std::vector<JSONValue::HeldText>* held_;
  std::size_t layout_ = 0;
};

}  // namespace

std::expected<std::string, JSONError> JSONValue::data(bool pretty) const {
  return data(WriteOptions{.pretty = pretty});
}

std::expected<std::string, JSONError> JSONValue::data(WriteOptions options) const {
  std::string out;
  if (auto ok = appendData(out, options); !ok) return std::unexpected(ok.error());
  return out;
}

std::expected<void, JSONError> JSONValue::appendData(std::string& out, WriteOptions options) const {
  Writer writer(options, out);
  return writer.write(*this, 1);
}

std::expected<std::size_t, JSONError> JSONValue::appendMeasuredData(std::string& out,
                                                                    WriteOptions options) const {
  const std::size_t before = out.size();
  Writer writer(options, out);
  if (auto ok = writer.write(*this, 1); !ok) return std::unexpected(ok.error());
  return out.size() - before - writer.layoutBytes();
}

std::expected<void, JSONError> JSONValue::appendHeldData(std::string& out,
                                                         std::vector<HeldText>& held) const {
  Writer writer({}, out, &held);
  return writer.write(*this, 1);
}

std::vector<std::string_view> JSONValue::piecesOf(std::string_view around,
                                                  const std::vector<HeldText>& held) {
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * held.size() + 1);
  std::size_t from = 0;
  for (const HeldText& piece : held) {
    pieces.push_back(around.substr(from, piece.at - from));
    pieces.push_back(piece.text);
    from = piece.at;
  }
  pieces.push_back(around.substr(from));
  return pieces;
}

}  // namespace vx
