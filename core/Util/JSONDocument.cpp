#include "core/Util/JSONDocument.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/Util/LargeMemory.h"

namespace vx {

struct JSONDocument::Parser {
  simdjson::dom::parser parser;
};

static_assert(sizeof(JSONNode) == 16 && sizeof(JSONMember) == 16);

// Builds the nodes of one value into a slot made for it beforehand, so that the elements of an
// array take consecutive slots.
class JSONDocument::Builder {
 public:
  explicit Builder(JSONDocument::Storage& storage) : d_(storage) {}

  // The most containers around one value, counted by the fast fill.
  std::size_t deepest = 0;

  // The value that starts at word `at` of the fast parser's tape, into `slot`; returns the word past
  // it. The tape (simdjson's documented layout) holds one word for each value, its type in the top
  // byte, and a second word for a number; a container's first word holds the index of the word past
  // its end. A container's elements (or its members' values) take consecutive slots: its scalars are
  // written in a first pass along its words, and the containers among them are filled in a second,
  // so that a list of numbers costs a few instructions a number.
  std::size_t fill(std::uint32_t slot, std::size_t at, std::size_t depth = 1) {
    const std::uint64_t word = tape_[at];
    const auto type = static_cast<char>(word >> 56);
    if (!isContainer(type)) {
      d_.nodes[slot] = scalar(at);
      return at + scalarWords(type);
    }
    deepest = std::max(deepest, depth);
    const std::size_t end = static_cast<std::uint32_t>(word);
    const bool object = type == '{';
    const auto firstNode = static_cast<std::uint32_t>(d_.nodes.size());
    const auto firstMember = static_cast<std::uint32_t>(d_.members.size());
    bool nested = false;
    for (std::size_t child = at + 1; child + 1 < end;) {
      if (object) d_.members.emplace_back(stringAt(child++), static_cast<std::uint32_t>(d_.nodes.size()));
      const auto childType = static_cast<char>(tape_[child] >> 56);
      if (isContainer(childType)) {
        d_.nodes.emplace_back();
        nested = true;
        child = static_cast<std::uint32_t>(tape_[child]);
      } else {
        d_.nodes.push_back(scalar(child));
        child += scalarWords(childType);
      }
    }
    const auto count =
        static_cast<std::uint32_t>(object ? d_.members.size() - firstMember : d_.nodes.size() - firstNode);
    if (nested) {
      std::uint32_t index = firstNode;
      for (std::size_t child = at + 1; child + 1 < end; ++index) {
        if (object) ++child;
        const auto childType = static_cast<char>(tape_[child] >> 56);
        child = isContainer(childType) ? fill(index, child, depth + 1) : child + scalarWords(childType);
      }
    }
    JSONNode node;
    if (object) {
      node.kind = JSONNode::Kind::object;
      node.value.first = firstMember;
      node.count = sortMembers(firstMember, count);
    } else {
      node.kind = JSONNode::Kind::array;
      node.value.first = firstNode;
      node.count = count;
    }
    d_.nodes[slot] = node;
    return end;
  }

  // The root value of the tape the parser just filled.
  void fillRoot(const simdjson::dom::document& document) {
    tape_ = document.tape.get();
    strings_ = document.string_buf.get();
    // Word 0 is the root's own; the value follows.
    fill(0, 1);
  }

  // The same from a value of the slower reader, whose texts are copied into the document.
  void fill(std::uint32_t slot, const nlohmann::json& value) {
    JSONNode node;
    if (value.is_array()) {
      node.kind = JSONNode::Kind::array;
      node.count = static_cast<std::uint32_t>(value.size());
      node.value.first = static_cast<std::uint32_t>(d_.nodes.size());
      d_.nodes.resize(d_.nodes.size() + node.count);
      d_.nodes[slot] = node;
      std::uint32_t index = node.value.first;
      for (const nlohmann::json& child : value) fill(index++, child);
      return;
    }
    if (value.is_object()) {
      // Its keys are sorted and unique already.
      node.kind = JSONNode::Kind::object;
      node.count = static_cast<std::uint32_t>(value.size());
      node.value.first = static_cast<std::uint32_t>(d_.members.size());
      d_.members.resize(d_.members.size() + node.count);
      std::uint32_t index = node.value.first;
      for (const auto& [key, child] : value.items()) {
        const auto valueSlot = static_cast<std::uint32_t>(d_.nodes.size());
        d_.nodes.emplace_back();
        d_.members[index++] = JSONMember{d_.texts.emplace_back(key), valueSlot};
        fill(valueSlot, child);
      }
      d_.nodes[slot] = node;
      return;
    }
    if (value.is_string()) {
      const std::string& text = d_.texts.emplace_back(value.get_ref<const std::string&>());
      node.kind = JSONNode::Kind::string;
      node.value.chars = text.data();
      node.count = static_cast<std::uint32_t>(text.size());
    } else if (value.is_boolean()) {
      node.kind = JSONNode::Kind::boolean;
      node.boolean = value.get<bool>();
    } else if (value.is_number_unsigned()) {
      node.kind = JSONNode::Kind::unsignedInteger;
      node.value.unsignedValue = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
      node.kind = JSONNode::Kind::signedInteger;
      node.value.signedValue = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
      node.kind = JSONNode::Kind::floating;
      node.value.floatingValue = value.get<double>();
    }
    d_.nodes[slot] = node;
  }

 private:
  // Sorts the `size` members from `first` by key and keeps the later of two equal keys; returns
  // how many remain. Documents are written sorted, so this is mostly one look.
  std::uint32_t sortMembers(std::uint32_t first, std::uint32_t size) {
    JSONMember* begin = d_.members.data() + first;
    JSONMember* end = begin + size;
    const auto byKey = [](const JSONMember& a, const JSONMember& b) { return isBefore(a.key(), b.key()); };
    const bool strictlySorted = std::adjacent_find(begin, end, [](const JSONMember& a, const JSONMember& b) {
                                  return !isBefore(a.key(), b.key());
                                }) == end;
    if (strictlySorted) return size;
    std::stable_sort(begin, end, byKey);
    JSONMember* kept = begin;
    for (JSONMember* m = begin; m != end; ++m) {
      if (m + 1 != end && m[1].key() == m->key()) continue;  // a later equal key follows
      *kept++ = *m;
    }
    return static_cast<std::uint32_t>(kept - begin);
  }

  static bool isContainer(char type) { return type == '[' || type == '{'; }
  // Words of a value that is no container: two for a number, one for anything else.
  static std::size_t scalarWords(char type) { return type == 'l' || type == 'u' || type == 'd' ? 2 : 1; }

  std::string_view stringAt(std::size_t at) const {
    const std::uint8_t* text = strings_ + (tape_[at] & simdjson::internal::JSON_VALUE_MASK);
    std::uint32_t length = 0;
    std::memcpy(&length, text, sizeof length);
    return {reinterpret_cast<const char*>(text + sizeof length), length};
  }

  JSONNode scalar(std::size_t at) const {
    JSONNode node;
    switch (static_cast<char>(tape_[at] >> 56)) {
      case 'l':
        node.kind = JSONNode::Kind::signedInteger;
        node.value.signedValue = static_cast<std::int64_t>(tape_[at + 1]);
        break;
      case 'u':
        node.kind = JSONNode::Kind::unsignedInteger;
        node.value.unsignedValue = tape_[at + 1];
        break;
      case 'd':
        node.kind = JSONNode::Kind::floating;
        node.value.floatingValue = std::bit_cast<double>(tape_[at + 1]);
        break;
      case '"': {
        const std::string_view text = stringAt(at);
        node.kind = JSONNode::Kind::string;
        node.value.chars = text.data();
        node.count = static_cast<std::uint32_t>(text.size());
        break;
      }
      case 't':
      case 'f':
        node.kind = JSONNode::Kind::boolean;
        node.boolean = static_cast<char>(tape_[at] >> 56) == 't';
        break;
      default:
        break;
    }
    return node;
  }

  JSONDocument::Storage& d_;
  const std::uint64_t* tape_ = nullptr;
  const std::uint8_t* strings_ = nullptr;
};

static_assert(JSONDocument::kReadPadding >= simdjson::SIMDJSON_PADDING);

JSONDocument::Storage::Storage() = default;
JSONDocument::Storage::Storage(Storage&&) noexcept = default;
JSONDocument::Storage& JSONDocument::Storage::operator=(Storage&&) noexcept = default;
JSONDocument::Storage::~Storage() = default;

JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

namespace {

// Depth of brackets outside strings, so that hostile nesting is refused before the slower reader
// (and everything that later walks the value recursively) ever sees it.
// Reads a text as the slow parser does, building nothing, to the first thing that is wrong with
// it: a nesting beyond the limit while all before it is JSON (iterative, so the depth costs no
// stack), or any other fault.
struct DepthProbe {
  std::size_t limit;
  std::size_t depth = 0;
  bool tooDeep = false;

  bool open() {
    if (++depth <= limit) return true;
    tooDeep = true;
    return false;
  }
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(nlohmann::json::number_integer_t) { return true; }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(nlohmann::json::binary_t&) { return true; }
  bool start_object(std::size_t) { return open(); }
  bool key(std::string&) { return true; }
  bool end_object() { return --depth, true; }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}  // namespace

std::optional<JSONDocument> JSONDocument::parse(std::string_view text) {
  auto document = parse(text, SIZE_MAX);
  if (!document) return std::nullopt;
  return std::move(*document);
}

std::expected<JSONDocument, JSONDocument::Refusal> JSONDocument::parse(std::string_view text,
                                                                       std::size_t maxDepth) {
  auto storage = std::make_unique<Storage>();
  auto document = parse(text, *storage, maxDepth);
  if (document) document->owned_ = std::move(storage);
  return document;
}

std::expected<JSONDocument, JSONDocument::Refusal> JSONDocument::parse(std::string_view text,
                                                                       Storage& storage, std::size_t maxDepth,
                                                                       bool padded) {
  if (!storage.parser) storage.parser = std::make_unique<Parser>();
  storage.nodes.clear();
  storage.members.clear();
  storage.texts.clear();
  // Room for as many values and members as the text could hold, so that the arrays never move;
  // what is not used is never touched.
  reserveLarge(storage.nodes, text.size() / 2 + 2);
  reserveLarge(storage.members, text.size() / 4 + 1);
  storage.nodes.emplace_back();
  // Where the bytes past the end lie on the text's own last page they can be read as they are
  // (what they hold does not matter); otherwise the parser copies the text into room of its own.
  const auto end = reinterpret_cast<std::uintptr_t>(text.data() + text.size());
  constexpr std::uintptr_t page = 4096;
  padded = padded || (!text.empty() && (end - 1) / page == (end - 1 + simdjson::SIMDJSON_PADDING) / page);
  simdjson::dom::parser& parser = storage.parser->parser;
  if (parser.capacity() < text.size() && parser.allocate(text.size()) == simdjson::SUCCESS) {
    // Its tape and strings are filled from the front: room for huge pages.
    adviseHugePages(parser.doc.tape.get(), (text.size() + 3) * sizeof(std::uint64_t));
    adviseHugePages(parser.doc.string_buf.get(), 5 * text.size() / 3);
    // The structural indexes too: one for each bracket, comma, colon and value.
    if (parser.implementation)
      adviseHugePages(parser.implementation->structural_indexes.get(), text.size() * sizeof(std::uint32_t));
  }
  JSONDocument document;
  simdjson::dom::element root;
  // The fast parser limits nesting itself (to more than any caller allows), so its value can be
  // walked recursively; for a text it takes, the depth of its value is that of its brackets.
  if (parser.parse(text.data(), text.size(), !padded).get(root) == simdjson::SUCCESS) {
    Builder builder(storage);
    builder.fillRoot(parser.doc);
    if (builder.deepest > maxDepth) return std::unexpected(Refusal::tooDeep);
  } else {
    // A text nests too deeply only when it is JSON up to where it goes too deep: random bytes
    // are no JSON, however many brackets they hold.
    DepthProbe probe{maxDepth};
    const bool whole = nlohmann::json::sax_parse(text, &probe);
    if (probe.tooDeep) return std::unexpected(Refusal::tooDeep);
    if (!whole) return std::unexpected(Refusal::notJSON);
    // What the fast parser refuses and the documents' reader has always taken (a number too large
    // for 64 bits, which reads as a double; a byte order mark) is read the slower way.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::unexpected(Refusal::notJSON);
    storage.nodes.resize(1);
    storage.members.clear();
    Builder(storage).fill(0, value);
  }
  document.nodes_ = storage.nodes.data();
  document.members_ = storage.members.data();
  return document;
}

}  // namespace vx
