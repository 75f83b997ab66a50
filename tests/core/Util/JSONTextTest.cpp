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

// A short list of numbers written at once is the text, and the failure, of writing it number by
// number, in both layouts, wherever it stands and whatever follows it.
TEST(JSONText, NumbersWrittenAtOnceAreWrittenAsOneByOne) {
  const std::vector<std::vector<double>> lists = {
      {},
      {0.1, -0.5, 3.0},
      {-0.0, 1e-7, 1e21, 9007199254740993.0, 123456.789, 5e-324, 0.3333333333333333, -4.0},
      {1, 2, 3, 4, 5, 6, 7, 8, 9},
      {0.5, std::nan(""), 2},
      {std::numeric_limits<double>::infinity()},
  };
  const auto write = [](JSONLayout layout, const std::vector<double>& numbers, bool atOnce) {
    JSONText text(layout);
    EncodeState state;
    JSONWriter w = text.writer(state);
    const auto put = [&](JSONWriter value) {
      if (atOnce) {
        value.writeNumbers(numbers);
      } else {
        value.makeArray();
        for (const double number : numbers) value.append().writeDouble(number);
      }
    };
    put(w.field("b"));
    JSONWriter list = w.field("a");
    put(list.append());
    list.append().writeDouble(0.25);
    put(list.append());
    w.field("c").writeString("after");
    return text.dump() + (state.error ? " " + state.error->message() : "");
  };
  for (const JSONLayout layout : {JSONLayout::sorted, JSONLayout::fieldOrder}) {
    for (const std::vector<double>& numbers : lists) {
      EXPECT_EQ(write(layout, numbers, true), write(layout, numbers, false)) << numbers.size();
    }
  }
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

// Objects of every size written out of order, written again, reopened and overwritten: large ones
// (hundreds of kilobytes) are put in order only once the whole text is taken, so each of these is
// tried on them as on small ones.
TEST(JSONText, RewritingObjectsOfEverySizeGivesTheLibrarysBytes) {
  for (const std::size_t length : {std::size_t{3}, std::size_t{40000}}) {
    const auto fill = [length](JSONWriter list, double offset) {
      for (std::size_t i = 0; i < length; ++i) list.append().writeDouble(offset + static_cast<double>(i) / 8);
    };
    const auto fillLibrary = [length](nlohmann::json& list, double offset) {
      list = nlohmann::json::array();
      for (std::size_t i = 0; i < length; ++i) {
        // The documents' form writes whole numbers as integers.
        const double value = offset + static_cast<double>(i) / 8;
        if (value == std::trunc(value)) {
          list.push_back(static_cast<std::int64_t>(value));
        } else {
          list.push_back(value);
        }
      }
    };
    const Script script{
        [&](JSONWriter& w) {
          JSONWriter z = w.field("z");
          fill(z.field("y"), 0.5);
          z.field("b").writeInt64(1);
          z.field("w\"\n\x01").writeInt64(9);
          JSONWriter inner = z.field("x");
          fill(inner.field("q"), 1.5);
          inner.field("p").writeString("p");
          JSONWriter a = w.field("a");
          fill(a.field("n"), 2.5);
          a.field("m").writeBool(false);
          JSONWriter d = w.field("d");
          fill(d.field("n"), 3.5);
          d.field("m").writeBool(true);
          // The newest member, reopened where it stands.
          w.field("d").field("o").writeInt64(7);
          w.field("k\"").writeInt64(2);
          w.field("k").writeInt64(3);
          w.field("k\x01").writeInt64(4);
          w.field("k!").writeInt64(5);
          // Written again: "z" moves to the end with all it holds, then gets one member more and
          // one replaced; "a" becomes a string; "x" inside "z" is reopened in turn.
          JSONWriter again = w.field("z");
          again.field("c").writeNull();
          again.field("b").writeDouble(0.25);
          again.field("w\"\n\x01").writeInt64(10);
          again.field("x").field("o").makeArray();
          w.field("a").writeString("gone");
          w.field("e").field("f").makeObject();
        },
        [&](nlohmann::json& j) {
          fillLibrary(j["z"]["y"], 0.5);
          j["z"]["b"] = 1;
          j["z"]["w\"\n\x01"] = 9;
          fillLibrary(j["z"]["x"]["q"], 1.5);
          j["z"]["x"]["p"] = "p";
          fillLibrary(j["a"]["n"], 2.5);
          j["a"]["m"] = false;
          fillLibrary(j["d"]["n"], 3.5);
          j["d"]["m"] = true;
          j["d"]["o"] = 7;
          j["k\""] = 2;
          j["k"] = 3;
          j["k\x01"] = 4;
          j["k!"] = 5;
          j["z"]["c"] = nullptr;
          j["z"]["b"] = 0.25;
          j["z"]["w\"\n\x01"] = 10;
          j["z"]["x"]["o"] = nlohmann::json::array();
          j["a"] = "gone";
          j["e"]["f"] = nlohmann::json::object();
        }};
    EXPECT_TRUE(ours(script) == library(script)) << length;

    // The same in the written order, where a key written again keeps its first place.
    JSONText text(JSONLayout::fieldOrder);
    EncodeState state;
    JSONWriter w = text.writer(state);
    fill(w.field("z").field("y"), 0.5);
    w.field("b").writeInt64(1);
    fill(w.field("a"), 1.5);
    w.field("z").field("x").writeInt64(2);
    w.field("b").writeString("again");
    nlohmann::ordered_json j;
    j["z"]["y"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < length; ++i) j["z"]["y"].push_back(0.5 + static_cast<double>(i) / 8);
    j["b"] = 1;
    j["a"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < length; ++i) j["a"].push_back(1.5 + static_cast<double>(i) / 8);
    j["z"]["x"] = 2;
    j["b"] = "again";
    EXPECT_TRUE(text.dump() == j.dump()) << length;
  }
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
