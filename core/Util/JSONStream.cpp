#include "core/Util/JSONStream.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/Util/JSONDoubleText.h"
#include "core/Util/LargeMemory.h"

namespace vx {

namespace {

// An object of at least this many bytes of text is put in order when the whole text is taken, not
// when it ends; a smaller one is small enough that moving it at once costs little.
constexpr std::size_t kLargeObject = std::size_t{1} << 16;
constexpr std::size_t kFirstRoom = std::size_t{1} << 16;
// Room asked for before formatting an integer, more than its longest text.
constexpr std::size_t kIntegerRoom = 24;

bool needsNoEscape(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
}

// The characters the library writes as a backslash and a letter.
struct ShortEscape {
  char character;
  char letter;
};
constexpr std::array<ShortEscape, 7> kShortEscapes = {
    {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}}};

const char* shortEscape(char c) {
  const auto* found = std::ranges::find(kShortEscapes, c, &ShortEscape::character);
  return found == kShortEscapes.end() ? nullptr : &found->letter;
}

}  // namespace

// --- Buffer ---

void JSONStream::Buffer::grow(std::size_t bytes) {
  const std::size_t capacity = std::max({2 * capacity_, size_ + bytes, kFirstRoom});
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  adviseHugePages(bigger.get(), capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void JSONStream::Buffer::put(std::string_view text) {
  char* end = room(text.size());
  if (!text.empty()) std::memcpy(end, text.data(), text.size());
  size_ += text.size();
}

void JSONStream::Buffer::putOwn(std::size_t begin, std::size_t end) {
  // Room first: growing moves the bytes being copied.
  char* to = room(end - begin);
  std::memcpy(to, data_.get() + begin, end - begin);
  size_ += end - begin;
}

namespace {

// A string as the JSON library writes it (quotation marks, the short escapes, \u00xx for the other
// control characters, everything else as it is); whether it needed no escape. Text that is not
// UTF-8 is left to the library, which writes each bad sequence as U+FFFD.
template <class Buffer>
bool putString(Buffer& out, std::string_view text) {
  // Most texts (every key) are printable ASCII that needs no escape: written as they are.
  if (needsNoEscape(text)) {
    char* to = out.room(text.size() + 2);
    *to++ = '"';
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to += text.size();
    *to++ = '"';
    out.commit(to);
    return true;
  }
  if (!simdjson::validate_utf8(text.data(), text.size())) {
    out.put(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return false;
  }
  out.put('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.put(text.substr(run, i - run));
    run = i + 1;
    if (const char* escape = shortEscape(static_cast<char>(c))) {
      const char escaped[] = {'\\', *escape};
      out.put(std::string_view(escaped, sizeof escaped));
    } else {
      constexpr char digits[] = "0123456789abcdef";
      const char escaped[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
      out.put(std::string_view(escaped, sizeof escaped));
    }
  }
  out.put(text.substr(run));
  out.put('"');
  return false;
}

// Keys in bytewise order (<0, 0, >0), as the library's tree sorts them; most differ in their first
// byte, which is looked at without a call.
int keyOrder(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a.front() != b.front()) {
    return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front()) ? -1 : 1;
  }
  return a.compare(b);
}

// The bytes of a string this stream wrote, from its opening quotation mark at `at`, which is left
// past its closing one.
std::string unescaped(const char* text, std::size_t& at) {
  std::string bytes;
  for (++at; text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      bytes.push_back(text[at]);
      continue;
    }
    ++at;
    if (text[at] == 'u') {
      // Only control characters are written as \u00xx.
      unsigned value = 0;
      std::from_chars(text + at + 3, text + at + 5, value, 16);
      bytes.push_back(static_cast<char>(value));
      at += 4;
    } else {
      const auto* escape = std::ranges::find(kShortEscapes, text[at], &ShortEscape::letter);
      bytes.push_back(escape == kShortEscapes.end() ? text[at] : escape->character);
    }
  }
  ++at;
  return bytes;
}

// Past the value this stream wrote at `at`, which ends at a comma or at `end`.
std::size_t skipValue(const char* text, std::size_t at, std::size_t end) {
  int depth = 0;
  while (at < end) {
    const char c = text[at];
    if (depth == 0 && c == ',') return at;
    if (c == '"') {
      for (++at; text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
      }
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
    ++at;
  }
  return at;
}

}  // namespace

// --- Stream ---

JSONStream::JSONStream(JSONLayout layout) : layout_(layout) { clear(layout); }

JSONStream::~JSONStream() = default;

void JSONStream::clear(JSONLayout layout) {
  layout_ = layout;
  text_.truncate(0);
  frames_.clear();
  members_.clear();
  rawKeys_.clear();
  spans_.clear();
  reorderings_.clear();
  partsInUse_ = 0;
  // The whole value is the one child of a frame of its own, starting at the beginning.
  Frame root{Kind::root};
  root.count = 1;
  frames_.push_back(root);
}

std::string_view JSONStream::rawKey(const Member& member) const {
  if (member.rawInText) return text_.view(member.rawBegin, member.rawBegin + member.rawLength);
  return {rawKeys_.data() + member.rawBegin, member.rawLength};
}

void JSONStream::endBelow(std::size_t depth) {
  while (frames_.size() > depth + 2) endTop();
}

void JSONStream::endTop() {
  Frame& frame = frames_.back();
  nullIfUnwritten(frame);
  if (frame.kind == Kind::array) {
    text_.put(']');
  } else {
    endObject(frame);
  }
  frames_.pop_back();
}

void JSONStream::nullIfUnwritten(const Frame& frame) {
  if (frame.count > 0 && text_.size() == frame.childBegin) text_.put("null");
}

void JSONStream::endObject(Frame& frame) {
  text_.put('}');
  const bool sorted = layout_ == JSONLayout::sorted;
  if (frame.relocated || (sorted && !frame.inOrder)) {
    const std::size_t first = frame.membersBegin;
    const std::size_t last = members_.size();
    order_.clear();
    for (std::size_t i = first; i < last; ++i) {
      if (!members_[i].dead) order_.push_back(i);
    }
    if (sorted) {
      std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return keyOrder(rawKey(members_[a]), rawKey(members_[b])) < 0;
      });
    } else {
      std::sort(order_.begin(), order_.end(),
                [&](std::size_t a, std::size_t b) { return members_[a].order < members_[b].order; });
    }
    // A member runs from its key to the comma before the next member in the text, or to the brace.
    const auto span = [&](std::size_t i) -> Span {
      return {members_[i].keyBegin, i + 1 < last ? members_[i + 1].keyBegin - 1 : text_.size() - 1};
    };
    if (text_.size() - frame.begin < kLargeObject) {
      scratch_.truncate(0);
      scratch_.put('{');
      for (std::size_t k = 0; k < order_.size(); ++k) {
        if (k > 0) scratch_.put(',');
        const Span member = span(order_[k]);
        scratch_.put(text_.view(member.begin, member.end));
      }
      scratch_.put('}');
      text_.truncate(frame.begin);
      text_.put(scratch_.view(0, scratch_.size()));
    } else {
      const std::size_t spansBegin = spans_.size();
      for (std::size_t i : order_) spans_.push_back(span(i));
      const Reordering reordering{frame.begin, text_.size(), spansBegin, order_.size()};
      const auto at = std::ranges::lower_bound(reorderings_, reordering.begin, {}, &Reordering::begin);
      reorderings_.insert(at, reordering);
    }
  }
  members_.resize(frame.membersBegin);
  rawKeys_.resize(frame.rawKeysBegin);
}

void JSONStream::truncate(std::size_t size) {
  if (size >= text_.size()) return;
  text_.truncate(size);
  const auto from = std::ranges::lower_bound(reorderings_, size, {}, &Reordering::begin);
  reorderings_.erase(from, reorderings_.end());
}

void JSONStream::clearValue(std::size_t depth) {
  endBelow(depth);
  if (isOpenContainer(depth)) {
    const Frame& container = frames_.back();
    members_.resize(container.membersBegin);
    rawKeys_.resize(container.rawKeysBegin);
    frames_.pop_back();
  }
  truncate(frames_[depth].childBegin);
}

void JSONStream::open(std::size_t depth, Kind kind) {
  Frame frame{kind};
  frame.begin = frames_[depth].childBegin;
  text_.put(kind == Kind::array ? '[' : '{');
  frame.childBegin = text_.size();
  frame.membersBegin = members_.size();
  frame.rawKeysBegin = rawKeys_.size();
  frames_.push_back(frame);
}

void JSONStream::reopen(std::size_t depth, Kind kind) {
  const std::size_t begin = frames_[depth].childBegin;
  if (kind == Kind::object) {
    // Its members are found in its text, which must then be in its final order.
    const auto at = std::ranges::lower_bound(reorderings_, begin, {}, &Reordering::begin);
    if (at != reorderings_.end() && at->begin == begin) {
      scratch_.truncate(0);
      emit(begin, text_.size(), scratch_);
      truncate(begin);
      text_.put(scratch_.view(0, scratch_.size()));
    }
  }
  text_.truncate(text_.size() - 1);
  Frame frame{kind};
  frame.begin = begin;
  frame.childBegin = begin + 1;
  frame.membersBegin = members_.size();
  frame.rawKeysBegin = rawKeys_.size();
  if (kind == Kind::array) {
    frame.count = text_.size() > begin + 1 ? 1 : 0;
  } else {
    // Keys that were not UTF-8 are found as they were written, with U+FFFD for each bad sequence.
    for (std::size_t at = begin + 1; at < text_.size();) {
      Member member{};
      member.keyBegin = at;
      member.order = frame.count;
      const std::string key = unescaped(text_.data(), at);
      member.rawLength = key.size();
      member.rawInText = at - member.keyBegin == key.size() + 2;
      if (member.rawInText) {
        member.rawBegin = member.keyBegin + 1;
      } else {
        member.rawBegin = rawKeys_.size();
        rawKeys_.insert(rawKeys_.end(), key.begin(), key.end());
      }
      member.valueBegin = at + 1;
      if (frame.greatest == npos || keyOrder(key, rawKey(members_[frame.greatest])) > 0) {
        frame.greatest = members_.size();
      }
      members_.push_back(member);
      frame.childBegin = member.valueBegin;
      ++frame.count;
      at = skipValue(text_.data(), member.valueBegin, text_.size()) + 1;
    }
    // In the sorted layout the text was already in order; in the other, order is the text's.
    frame.inOrder = layout_ == JSONLayout::sorted;
  }
  frames_.push_back(frame);
}

void JSONStream::make(std::size_t depth, Kind kind) {
  endBelow(depth);
  if (isOpenContainer(depth)) {
    if (frames_.back().kind == kind) return;
  } else {
    const std::size_t begin = frames_[depth].childBegin;
    if (text_.size() > begin && text_[begin] == (kind == Kind::array ? '[' : '{')) {
      reopen(depth, kind);
      return;
    }
  }
  clearValue(depth);
  open(depth, kind);
}

void JSONStream::writeNull(std::size_t depth) {
  beginValue(depth);
  text_.put("null");
}

void JSONStream::writeBool(std::size_t depth, bool value) {
  beginValue(depth);
  text_.put(value ? std::string_view("true") : std::string_view("false"));
}

void JSONStream::writeInteger(std::size_t depth, std::int64_t value) {
  beginValue(depth);
  char* to = text_.room(kIntegerRoom);
  text_.commit(std::to_chars(to, to + kIntegerRoom, value).ptr);
}

void JSONStream::writeDouble(std::size_t depth, double value) {
  beginValue(depth);
  if (!std::isfinite(value)) {
    text_.put("null");
    return;
  }
  text_.commit(JSONDoubleText::write(text_.room(JSONDoubleText::kRoom), value));
}

void JSONStream::writeText(std::size_t depth, std::string_view json) {
  beginValue(depth);
  text_.put(json);
}

void JSONStream::writeString(std::size_t depth, std::string_view value) {
  beginValue(depth);
  putString(text_, value);
}

void JSONStream::makeObject(std::size_t depth) { ensureOpen(depth, Kind::object); }

void JSONStream::makeArray(std::size_t depth) { ensureOpen(depth, Kind::array); }

void JSONStream::putKey(std::string_view key, Member& member) {
  member.keyBegin = text_.size();
  member.rawLength = key.size();
  member.rawInText = putString(text_, key);
  if (member.rawInText) {
    member.rawBegin = member.keyBegin + 1;
  } else {
    member.rawBegin = rawKeys_.size();
    rawKeys_.insert(rawKeys_.end(), key.begin(), key.end());
  }
  text_.put(':');
  member.valueBegin = text_.size();
}

std::size_t JSONStream::field(std::size_t depth, std::string_view key) {
  ensureOpen(depth, Kind::object);
  Frame& frame = frames_[depth + 1];
  nullIfUnwritten(frame);
  bool greatest = true;
  std::size_t found = npos;
  if (frame.greatest != npos) {
    const int compared = keyOrder(key, rawKey(members_[frame.greatest]));
    if (compared == 0) {
      found = frame.greatest;
    } else if (compared < 0) {
      greatest = false;
      for (std::size_t i = frame.membersBegin; i < members_.size() && found == npos; ++i) {
        if (!members_[i].dead && rawKey(members_[i]) == key) found = i;
      }
    }
  }
  if (found != npos) {
    // The newest member's value ends the text and is written over where it stands; another moves
    // to the end first, keeping its place in the order.
    if (found + 1 == members_.size()) {
      frame.childBegin = members_[found].valueBegin;
    } else {
      relocate(frame, found);
    }
    return depth + 1;
  }
  if (frame.count > 0) text_.put(',');
  Member member{};
  member.order = frame.count;
  putKey(key, member);
  if (greatest) {
    frame.greatest = members_.size();
  } else {
    frame.inOrder = false;
  }
  members_.push_back(member);
  frame.childBegin = member.valueBegin;
  ++frame.count;
  return depth + 1;
}

void JSONStream::relocate(Frame& frame, std::size_t index) {
  const Member old = members_[index];
  const std::size_t valueEnd = members_[index + 1].keyBegin - 1;
  members_[index].dead = true;
  frame.relocated = true;
  frame.inOrder = false;
  text_.put(',');
  Member moved = old;
  moved.keyBegin = text_.size();
  text_.putOwn(old.keyBegin, old.valueBegin);
  if (moved.rawInText) moved.rawBegin = moved.keyBegin + 1;
  moved.valueBegin = text_.size();
  scratch_.truncate(0);
  emit(old.valueBegin, valueEnd, scratch_);
  text_.put(scratch_.view(0, scratch_.size()));
  if (frame.greatest == index) frame.greatest = members_.size();
  members_.push_back(moved);
  frame.childBegin = moved.valueBegin;
}

std::size_t JSONStream::append(std::size_t depth) {
  ensureOpen(depth, Kind::array);
  Frame& frame = frames_[depth + 1];
  nullIfUnwritten(frame);
  if (frame.count > 0) text_.put(',');
  frame.childBegin = text_.size();
  ++frame.count;
  return depth + 1;
}

std::vector<JSONStream*> JSONStream::beginParts(std::size_t depth, std::size_t parts) {
  clearValue(depth);
  open(depth, Kind::array);
  // A long array inside the first part is written into this stream while the outer parts are still
  // being written on their threads: it takes the part streams after theirs.
  const std::size_t first = partsInUse_;
  while (parts_.size() + 1 < first + parts) parts_.push_back(std::make_unique<JSONStream>(layout_));
  std::vector<JSONStream*> others;
  for (std::size_t i = first; i + 1 < first + parts; ++i) {
    parts_[i]->clear(layout_);
    parts_[i]->makeArray(0);
    others.push_back(parts_[i].get());
  }
  partsInUse_ += others.size();
  return others;
}

void JSONStream::endParts(std::size_t count) { partsInUse_ -= std::min(count, partsInUse_); }

void JSONStream::appendElementsOf(std::size_t depth, JSONStream& part) {
  const std::string_view array = part.finish();
  const std::string_view elements = array.substr(1, array.size() - 2);
  endBelow(depth);
  Frame& frame = frames_[depth + 1];
  nullIfUnwritten(frame);
  if (elements.empty()) return;
  if (frame.count > 0) text_.put(',');
  frame.childBegin = text_.size();
  text_.put(elements);
  ++frame.count;
}

void JSONStream::emit(std::size_t begin, std::size_t end, Buffer& out) const {
  std::size_t at = begin;
  auto next = std::ranges::lower_bound(reorderings_, begin, {}, &Reordering::begin);
  while (next != reorderings_.end() && next->begin < end) {
    out.put(text_.view(at, next->begin));
    out.put('{');
    for (std::size_t k = 0; k < next->spansCount; ++k) {
      if (k > 0) out.put(',');
      const Span& span = spans_[next->spansBegin + k];
      emit(span.begin, span.end, out);
    }
    out.put('}');
    at = next->end;
    // Those inside it were emitted with its members.
    while (next != reorderings_.end() && next->begin < at) ++next;
  }
  out.put(text_.view(at, end));
}

std::string_view JSONStream::finish() {
  while (frames_.size() > 1) endTop();
  nullIfUnwritten(frames_.front());
  if (reorderings_.empty()) return text_.view(0, text_.size());
  assembled_.truncate(0);
  (void)assembled_.room(text_.size());
  emit(0, text_.size(), assembled_);
  return assembled_.view(0, assembled_.size());
}

}  // namespace vx
