// The JSON layer's own tree against the JSON library it replaced: the same writes give the same
// bytes, and texts read by the same rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Util/JSONCoding.h"
#include "core/Util/JSONDocument.h"

namespace vx {
namespace {

// One script of writes, run on our writer and on a tree of the JSON library, as the layer used to
// build documents; both are then written out.
struct Script {
  std::function<void(JSONWriter&)> ours;
  std::function<void(nlohmann::json&)> library;
};

std::string ours(const Script& script, JSONLayout layout = JSONLayout::sorted) {
  JSONText text(layout);
  EncodeState state;
  JSONWriter writer = text.writer(state);
  script.ours(writer);
  return text.dump();
}

std::string library(const Script& script) {
  nlohmann::json value;
  script.library(value);
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JSONText, WritesTheBytesTheJSONLibraryWrote) {
  const std::vector<std::string> strings = {
      "", "plain", "quote \" and backslash \\", "slash /", "\b\f\n\r\t", std::string("nul \0 here", 10),
      "\x01\x1f\x7f", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "bad \xFF byte", "cut \xE2\x82", "\xC0\xAF"};
  const std::vector<double> doubles = {0.1,     -0.5,  1e-7,   1.5e300, 123456.789, 5e-324,
                                       1e21,    1e-5,  0.3333333333333333, 2.5e-10, 9007199254740993.0,
                                       -0.0,    3.0,   -4.0};
  for (const std::string& s : strings) {
    Script script{[&](JSONWriter& w) { w.field(s).writeString(s); },
                  [&](nlohmann::json& j) { j[s] = s; }};
    EXPECT_EQ(ours(script), library(script)) << s;
  }
  for (double d : doubles) {
    // The documents' form writes whole numbers as integers; a negative zero stays a double.
    const bool whole = d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0 && !(d == 0 && std::signbit(d));
    Script script{[&](JSONWriter& w) { w.append().writeDouble(d); },
                  [&](nlohmann::json& j) {
                    j = nlohmann::json::array();
                    if (whole) {
                      j.push_back(static_cast<std::int64_t>(d));
                    } else {
                      j.push_back(d);
                    }
                  }};
    EXPECT_EQ(ours(script), library(script)) << d;
  }
  const Script nested{
      [](JSONWriter& w) {
        w.field("b").writeInt64(std::numeric_limits<std::int64_t>::min());
        w.field("a").field("z").makeArray();
        w.field("a").field("y").makeObject();
        w.field("\xC3\xA9").writeBool(true);
        w.field("B").writeNull();
        w.field("ab").writeInt64(std::numeric_limits<std::int64_t>::max());
        JSONWriter list = w.field("list");
        list.append().writeString("x");
        list.append().field("k").writeDouble(0.25);
        // A key written again keeps its place and takes the new value.
        w.field("b").writeString("again");
      },
      [](nlohmann::json& j) {
        j["b"] = std::numeric_limits<std::int64_t>::min();
        j["a"]["z"] = nlohmann::json::array();
        j["a"]["y"] = nlohmann::json::object();
        j["\xC3\xA9"] = true;
        j["B"] = nullptr;
        j["ab"] = std::numeric_limits<std::int64_t>::max();
        j["list"].push_back("x");
        j["list"].push_back({{"k", 0.25}});
        j["b"] = "again";
      }};
  EXPECT_EQ(ours(nested), library(nested));
}

TEST(JSONText, FieldOrderKeepsTheWrittenOrderAsTheOrderedLibraryTreeDid) {
  JSONText text(JSONLayout::fieldOrder);
  EncodeState state;
  JSONWriter w = text.writer(state);
  w.field("z").writeDouble(1);
  w.field("a").writeDouble(std::nan(""));
  w.field("m").writeDouble(0.1);
  w.field("z").writeDouble(2);
  nlohmann::ordered_json j;
  j["z"] = 1.0;
  j["a"] = std::nan("");
  j["m"] = 0.1;
  j["z"] = 2.0;
  EXPECT_EQ(text.dump(), j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Every value of a parsed text, written back by the JSON library's rules.
nlohmann::json toLibrary(const JSONDocument& d, const JSONNode& n) {
  switch (n.kind) {
    case JSONNode::Kind::null: return nullptr;
    case JSONNode::Kind::boolean: return n.boolean;
    case JSONNode::Kind::signedInteger: return n.value.signedValue;
    case JSONNode::Kind::unsignedInteger: return n.value.unsignedValue;
    case JSONNode::Kind::floating: return n.value.floatingValue;
    case JSONNode::Kind::string: return std::string(n.text());
    case JSONNode::Kind::array: {
      nlohmann::json a = nlohmann::json::array();
      for (std::size_t i = 0; i < n.count; ++i) a.push_back(toLibrary(d, d.element(n, i)));
      return a;
    }
    case JSONNode::Kind::object: {
      nlohmann::json o = nlohmann::json::object();
      for (const JSONMember* m = d.membersBegin(n); m != d.membersEnd(n); ++m) o[std::string(m->key())] = toLibrary(d, d.node(*m));
      return o;
    }
  }
  return nullptr;
}

TEST(JSONText, ReadsWhatTheJSONLibraryReadAndRefusesWhatItRefused) {
  const std::vector<std::string> accepted = {
      R"({"b":1,"a":2,"b":3})",                     // the later of two equal keys
      "\xEF\xBB\xBF{\"bom\":true}",                 // a byte order mark
      R"([18446744073709551616, -9223372036854775809])",  // beyond 64 bits: doubles
      R"({"z":{"y":[],"x":{}},"\u00e9":"\ud83d\ude00","":null})",
      R"([1, 1.0, -0, 1e2, 0.1, 18446744073709551615, -9223372036854775808])",
      " \t\r\n\"text\" "};
  for (const std::string& text : accepted) {
    const auto document = JSONDocument::parse(text);
    ASSERT_TRUE(document) << text;
    EXPECT_EQ(toLibrary(*document, document->root()), nlohmann::json::parse(text)) << text;
  }
  for (std::string_view text : {"", "{", "[1,]", "{\"a\":1,}", "01", "1e400", "\"\xFF\"", "\"a\tb\"", "[1] x",
                                "\"\\ud800\"", "nul", "{\"a\" 1}"}) {
    EXPECT_FALSE(JSONDocument::parse(text)) << text;
    EXPECT_TRUE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << text;
  }
}

TEST(JSONText, AnIntegerTooLargeForSixtyFourBitsReadsAsADoubleThatDoesNotFit) {
  DecodeState state;
  auto parsed = ParsedJSON::parse(R"({"n":18446744073709551616})");
  ASSERT_TRUE(parsed);
  const JSONReader root = parsed->reader(&state);
  (void)root["n"].readInt64();
  ASSERT_TRUE(state.error);
  EXPECT_EQ(state.error->debugDescription, "Parsed JSON number <1.8446744073709552e+19> does not fit in Int.");
}

}  // namespace
}  // namespace vx
