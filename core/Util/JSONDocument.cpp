#include "core/Util/JSONDocument.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/Util/LargeMemory.h"

namespace vx {

struct JSONDocument::Parser {
  simdjson::dom::parser parser;
};

static_assert(sizeof(JSONNode) == 16 && sizeof(JSONMember) == 16);

double JSONNode::asDouble() const {
  switch (kind) {
    case Kind::signedInteger:
      return static_cast<double>(value.signedValue);
    case Kind::unsignedInteger:
      return static_cast<double>(value.unsignedValue);
    default:
      return value.floatingValue;
  }
}

// Builds the nodes of one value into a slot made for it beforehand, so that the elements of an
// array take consecutive slots.
class JSONDocument::Builder {
 public:
  explicit Builder(JSONDocument::Storage& storage) : d_(storage) {}

  // The most containers around one value, counted by the fast fill.
  std::size_t deepest = 0;

  void fill(std::uint32_t slot, simdjson::dom::element element, std::size_t depth = 1) {
    JSONNode node;
    switch (element.type()) {
      case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        node.kind = JSONNode::Kind::array;
        node.count = static_cast<std::uint32_t>(array.size());
        node.value.first = static_cast<std::uint32_t>(d_.nodes.size());
        d_.nodes.resize(d_.nodes.size() + node.count);
        d_.nodes[slot] = node;
        deepest = std::max(deepest, depth);
        std::uint32_t index = node.value.first;
        for (simdjson::dom::element child : array) fill(index++, child, depth + 1);
        return;
      }
      case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        node.kind = JSONNode::Kind::object;
        const auto size = static_cast<std::uint32_t>(object.size());
        node.value.first = static_cast<std::uint32_t>(d_.members.size());
        d_.members.resize(d_.members.size() + size);
        std::uint32_t index = node.value.first;
        for (const simdjson::dom::key_value_pair field : object) {
          const auto valueSlot = static_cast<std::uint32_t>(d_.nodes.size());
          d_.nodes.emplace_back();
          d_.members[index++] = JSONMember{field.key, valueSlot};
          fill(valueSlot, field.value, depth + 1);
        }
        deepest = std::max(deepest, depth);
        node.count = sortMembers(node.value.first, size);
        d_.nodes[slot] = node;
        return;
      }
      case simdjson::dom::element_type::INT64:
        node.kind = JSONNode::Kind::signedInteger;
        node.value.signedValue = element.get_int64().value_unsafe();
        break;
      case simdjson::dom::element_type::UINT64:
        node.kind = JSONNode::Kind::unsignedInteger;
        node.value.unsignedValue = element.get_uint64().value_unsafe();
        break;
      case simdjson::dom::element_type::DOUBLE:
        node.kind = JSONNode::Kind::floating;
        node.value.floatingValue = element.get_double().value_unsafe();
        break;
      case simdjson::dom::element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        node.kind = JSONNode::Kind::string;
        node.value.chars = text.data();
        node.count = static_cast<std::uint32_t>(text.size());
        break;
      }
      case simdjson::dom::element_type::BOOL:
        node.kind = JSONNode::Kind::boolean;
        node.boolean = element.get_bool().value_unsafe();
        break;
      case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    d_.nodes[slot] = node;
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
    const auto byKey = [](const JSONMember& a, const JSONMember& b) { return a.key() < b.key(); };
    const bool strictlySorted =
        std::adjacent_find(begin, end, [](const JSONMember& a, const JSONMember& b) {
          return !(a.key() < b.key());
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

  JSONDocument::Storage& d_;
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

std::expected<JSONDocument, JSONDocument::Refusal> JSONDocument::parse(std::string_view text, std::size_t maxDepth) {
  auto storage = std::make_unique<Storage>();
  auto document = parse(text, *storage, maxDepth);
  if (document) document->owned_ = std::move(storage);
  return document;
}

std::expected<JSONDocument, JSONDocument::Refusal> JSONDocument::parse(std::string_view text, Storage& storage,
                                                                       std::size_t maxDepth, bool padded) {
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
    builder.fill(0, root);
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

const JSONMember* JSONDocument::find(const JSONNode& object, std::string_view key) const {
  const JSONMember* begin = membersBegin(object);
  const JSONMember* end = membersEnd(object);
  const JSONMember* found =
      std::lower_bound(begin, end, key, [](const JSONMember& m, std::string_view k) { return m.key() < k; });
  return found != end && found->key() == key ? found : nullptr;
}

}  // namespace vx
