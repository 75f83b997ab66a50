#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "mcp/JSONValue.h"
#include "mcp/JSONValueCoding.h"

namespace vx::JSONValueTests {
namespace {

using Kind = JSONValue::Kind;
using ErrorKind = JSONError::Kind;

JSONValue parsed(std::string_view text) {
  auto value = JSONValue::parse(text);
  EXPECT_TRUE(value) << text << ": " << (value ? "" : value.error().message());
  return value ? *value : JSONValue();
}

std::string compact(const JSONValue& value) {
  auto text = value.data();
  EXPECT_TRUE(text) << (text ? "" : text.error().message());
  return text ? *text : std::string();
}

// A value nested `depth` arrays deep around the number 1, built without recursion.
JSONValue nestedArrays(int depth, double leaf = 1) {
  JSONValue value(leaf);
  for (int i = 0; i < depth; ++i) value = JSONValue(JSONValue::Array{std::move(value)});
  return value;
}

TEST(JSONValueTest, ReadsEveryKindByTheReadingRules) {
  const struct {
    std::string_view text;
    JSONValue expected;
  } cases[] = {
      {"null", JSONValue()},
      {"true", JSONValue(true)},
      {"false", JSONValue(false)},
      {"1", JSONValue(1.0)},
      {"1.0", JSONValue(1)},
      {"-0", JSONValue(-0.0)},
      {"2.5e3", JSONValue(2500)},
      {"9007199254740993", JSONValue(9007199254740992.0)},  // 2^53 + 1 rounds to 2^53
      {"1e-400", JSONValue(0)},                             // below the smallest double
      {"\"a/b\"", JSONValue("a/b")},
      {"\"a\\/b\\n\\t\\\"\\\\\"", JSONValue("a/b\n\t\"\\")},
      {"\"\\u00e9\\u0000\"", JSONValue(std::string("\xC3\xA9\0", 3))},
      {"\"\\ud83d\\ude00 \xF0\x9F\x98\x80\"", JSONValue("\xF0\x9F\x98\x80 \xF0\x9F\x98\x80")},
      {" \t\r\n[1, \"x\", null] \n", JSONValue::array({1, "x", nullptr})},
      {"{\"a\": 1, \"a\": 2}", JSONValue::object({{"a", 2}})},  // the later key wins
      {"{\"a\":{\"b\":[]}}", JSONValue::object({{"a", JSONValue::object({{"b", JSONValue::array({})}})}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsed(c.text), c.expected) << c.text;
    EXPECT_EQ(parsed(c.text).kind(), c.expected.kind()) << c.text;
  }
  // A number is never taken as a boolean, nor a boolean as a number.
  EXPECT_EQ(parsed("1").asBool(), std::nullopt);
  EXPECT_EQ(parsed("true").asDouble(), std::nullopt);
}

TEST(JSONValueTest, RefusesMalformedTextWithTheReadersError) {
  const struct {
    std::string_view text;
    ErrorKind kind;
    std::size_t offset;
  } cases[] = {
      {"", ErrorKind::unexpectedEnd, 0},
      {" ", ErrorKind::unexpectedEnd, 1},
      {"[1,2", ErrorKind::unexpectedEnd, 4},
      {"[1,]", ErrorKind::unexpectedCharacter, 3},
      {"{\"a\":1,}", ErrorKind::unexpectedCharacter, 7},
      {"{'a':1}", ErrorKind::unexpectedCharacter, 1},
      {"{\"a\" 1}", ErrorKind::unexpectedCharacter, 5},
      {"tru", ErrorKind::unexpectedEnd, 3},
      {"nul!", ErrorKind::unexpectedCharacter, 3},
      {"NaN", ErrorKind::unexpectedCharacter, 0},
      {"01", ErrorKind::trailingCharacters, 1},
      {"1.", ErrorKind::unexpectedEnd, 2},
      {"1.e5", ErrorKind::invalidNumber, 2},
      {"-x", ErrorKind::invalidNumber, 1},
      {"+1", ErrorKind::unexpectedCharacter, 0},
      {"1e400", ErrorKind::numberOutOfRange, 0},
      {"-123456789e301", ErrorKind::numberOutOfRange, 0},
      {"\"abc", ErrorKind::unexpectedEnd, 4},
      {"\"a\\x\"", ErrorKind::invalidEscape, 2},
      {"\"\\u12g4\"", ErrorKind::invalidEscape, 5},
      {"\"\\ud800\\u12g4\"", ErrorKind::invalidEscape, 11},
      {"\"a\tb\"", ErrorKind::controlCharacter, 2},
      {"\"\xFF\"", ErrorKind::invalidUnicode, 1},
      {"\"\xC0\xAF\"", ErrorKind::invalidUnicode, 1},      // overlong "/"
      {"\"\xED\xA0\x80\"", ErrorKind::invalidUnicode, 1},  // an encoded surrogate
      {"1 2", ErrorKind::trailingCharacters, 2},
      {"[1]x", ErrorKind::trailingCharacters, 3},
  };
  for (const auto& c : cases) {
    auto value = JSONValue::parse(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error(), (JSONError{c.kind, c.offset})) << c.text << ": " << value.error().message();
    // A scan refuses the same text with the same error.
    EXPECT_EQ(JSONValue::scan(c.text, [](auto, auto) {}), std::unexpected(value.error())) << c.text;
  }
  EXPECT_EQ(JSONError(ErrorKind::unexpectedCharacter, 3).message(),
            "The JSON text has an unexpected character at byte 3.");
}

// What a JavaScript string cut inside an emoji becomes: the request still reads.
TEST(JSONValueTest, LoneSurrogatesReadAsTheReplacementCharacter) {
  const struct {
    std::string_view text;
    std::string_view value;
  } cases[] = {
      {R"("\ud800")", "\uFFFD"},
      {R"("\udc00")", "\uFFFD"},
      {R"("a\ud83d")", "a\uFFFD"},
      {R"("\ud800\u0041")", "\uFFFDA"},
      {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
      {R"("\udc00\ud800")", "\uFFFD\uFFFD"},
      {R"("\ud83d\ude00")", "\U0001F600"},
  };
  for (const auto& c : cases) {
    auto value = JSONValue::parse(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, JSONValue(std::string(c.value))) << c.text;
  }
}

TEST(JSONValueTest, NestingBeyondTheLimitIsAParseErrorNotACrash) {
  const auto nestedText = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JSONValue::parse(nestedText(JSONValue::kMaxDepth)));
  for (int depth : {JSONValue::kMaxDepth + 1, 1'000'000}) {
    auto value = JSONValue::parse(nestedText(depth));
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error(), (JSONError{ErrorKind::tooDeep, static_cast<std::size_t>(JSONValue::kMaxDepth)}));
    EXPECT_EQ(JSONValue::scan(nestedText(depth), [](auto, auto) {}), std::unexpected(value.error()));
  }
  const std::string objects = [] {
    std::string text;
    for (int i = 0; i <= JSONValue::kMaxDepth; ++i) text += "{\"a\":";
    return text + "1" + std::string(JSONValue::kMaxDepth + 1, '}');
  }();
  auto deepObjects = JSONValue::parse(objects);
  ASSERT_FALSE(deepObjects);
  EXPECT_EQ(deepObjects.error().kind, ErrorKind::tooDeep);
}

TEST(JSONValueTest, AScanReportsTopLevelMembersWithTheirExactText) {
  std::vector<std::pair<std::string, std::string>> members;
  const auto record = [&](std::string_view key, std::string_view text) { members.emplace_back(key, text); };
  ASSERT_TRUE(JSONValue::scan(
      " {\"id\" : 7 ,\"r\\u0065sult\":{\"a\":[1, {\"b\":\"}\"}]},\"id\":\"x\\\"\"}\r", record));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"id", "7"}, {"result", "{\"a\":[1, {\"b\":\"}\"}]}"}, {"id", "\"x\\\"\""}};
  EXPECT_EQ(members, expected);
  // Nothing to report for a document that is not an object; it is still checked.
  members.clear();
  EXPECT_TRUE(JSONValue::scan("[{\"a\":1}]", record));
  EXPECT_TRUE(members.empty());
}

TEST(JSONValueTest, WritesByTheWritingRules) {
  const struct {
    JSONValue value;
    std::string_view text;
  } cases[] = {
      {JSONValue(), "null"},
      {JSONValue(false), "false"},
      {JSONValue(1.0), "1"},
      {JSONValue(-42), "-42"},
      {JSONValue(-0.0), "0"},
      {JSONValue(2.5), "2.5"},
      {JSONValue(0.1), "0.1"},
      {JSONValue(9007199254740991.0), "9007199254740991"},
      {JSONValue(1e300), "1e+300"},
      {JSONValue(-1.5e-7), "-1.5e-07"},
      {JSONValue("a/b"), "\"a/b\""},
      {JSONValue("q\"b\\ \n\r\t\b\f\x01\x1f\x7f"), "\"q\\\"b\\\\ \\n\\r\\t\\b\\f\\u0001\\u001f\x7f\""},
      {JSONValue("\xC3\xA9 \xF0\x9F\x98\x80"), "\"\xC3\xA9 \xF0\x9F\x98\x80\""},
      {JSONValue("a\xFF"
                 "b"),
       "\"a\xEF\xBF\xBD"
       "b\""},  // a stray byte becomes U+FFFD
      {JSONValue::array({1, JSONValue::array({}), JSONValue::object({})}), "[1,[],{}]"},
      {JSONValue::object({{"b", 2}, {"a", JSONValue::object({{"d", 4}, {"c", 3}})}}),
       "{\"a\":{\"c\":3,\"d\":4},\"b\":2}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.value), c.text);

  // Whatever the text, the shortest form reads back as the same double.
  for (double x :
       {0.1 + 0.2, 1.0 / 3, 9007199254740992.0, 9007199254740994.0, 1e-310, -1.7976931348623157e308}) {
    EXPECT_EQ(parsed(compact(JSONValue(x))).asDouble(), x);
  }
  EXPECT_EQ(compact(JSONValue::object({{"p", "a/b"}})), "{\"p\":\"a/b\"}");
  EXPECT_EQ(*JSONValue("a/b").data(JSONValue::WriteOptions{.escapeSlashes = true}), "\"a\\/b\"");
}

// Long plain runs are passed over eight bytes at a time: a byte that needs escaping or checking is
// caught wherever it falls in such a word, and what follows it is written as it stands.
TEST(JSONValueTest, LongStringsAreEscapedWhereverTheSpecialByteFalls) {
  const struct {
    std::string_view byte;
    std::string_view written;
  } specials[] = {{"\"", "\\\""},           {"\\", "\\\\"},           {"\n", "\\n"}, {"\x01", "\\u0001"},
                  {"\xC3\xA9", "\xC3\xA9"}, {"\xFF", "\xEF\xBF\xBD"}, {"/", "/"}};
  for (const auto& special : specials) {
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string before(at, 'a');
      const std::string after(19 - at, 'b');
      const JSONValue value(before + std::string(special.byte) + after);
      const std::string expected = "\"" + before + std::string(special.written) + after + "\"";
      EXPECT_EQ(compact(value), expected) << at;
      std::string out = "kept ";
      ASSERT_TRUE(value.appendData(out, {}));
      EXPECT_EQ(out, "kept " + expected);
    }
  }
}

// Only long strings with nothing to escape are held, as the value's own storage; the pieces joined
// are the writer's text, whichever strings are held.
TEST(JSONValueTest, HeldDataLeavesLongPlainStringsInPlace) {
  const std::size_t size = JSONValue::heldBytes;
  const std::string plain(size, 'A');
  const std::string escaped = std::string(size, 'B') + "\"";
  const std::string accented = std::string(size, 'C') + "\xC3\xA9";
  const JSONValue value = JSONValue::object({{"content", JSONValue::array({plain, "short", escaped})},
                                             {"more", accented},
                                             {"tail", JSONValue::object({{"x", plain + "D"}})}});
  std::string around = "kept ";
  std::vector<JSONValue::HeldText> held;
  ASSERT_TRUE(value.appendHeldData(around, held));
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].text.data(), (*(*value["content"]).asArray())[0].asString()->data());
  EXPECT_EQ(held[1].text.data(), (*value["tail"])["x"]->asString()->data());
  EXPECT_LT(around.size(), 3 * size + 100);
  std::string joined;
  for (const std::string_view piece : JSONValue::piecesOf(around, held)) joined += piece;
  EXPECT_EQ(joined, "kept " + compact(value));

  const JSONValue alone(plain);
  around.clear();
  held.clear();
  ASSERT_TRUE(alone.appendHeldData(around, held));
  EXPECT_EQ(around, "\"\"");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].at, 1u);
  EXPECT_EQ(held[0].text.data(), alone.asString()->data());
}

TEST(JSONValueTest, PrettyTextPutsOneMemberPerLineAndReadsBack) {
  const JSONValue value = JSONValue::object(
      {{"b", JSONValue::array({1, "x/y"})}, {"a", JSONValue::object({})}, {"c", "line\nbreak"}});
  EXPECT_EQ(*value.data(true),
            "{\n"
            "  \"a\": {},\n"
            "  \"b\": [\n"
            "    1,\n"
            "    \"x/y\"\n"
            "  ],\n"
            "  \"c\": \"line\\nbreak\"\n"
            "}");
  EXPECT_EQ(parsed(*value.data(true)), value);
  EXPECT_EQ(compact(value).find('\n'), std::string::npos);
}

TEST(JSONValueTest, ValuesThatCannotBeWrittenFailTheWholeWrite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const JSONValue& value : {JSONValue(nan), JSONValue(-inf),
                                 JSONValue::object({{"ok", 1}, {"deep", JSONValue::array({1, inf})}})}) {
    for (bool pretty : {false, true}) {
      auto text = value.data(pretty);
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error().kind, ErrorKind::nonFiniteNumber);
    }
  }
  EXPECT_TRUE(nestedArrays(JSONValue::kMaxDepth).data());
  auto tooDeep = nestedArrays(JSONValue::kMaxDepth + 1).data();
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().kind, ErrorKind::valueTooDeep);
}

TEST(JSONValueTest, AccessorsYieldOnlyTheMatchingKind) {
  const struct {
    JSONValue value;
    std::optional<std::int64_t> integer;
  } ints[] = {
      {JSONValue(3.0), 3},
      {JSONValue(-0.0), 0},
      {JSONValue(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
      {JSONValue(3.5), std::nullopt},
      {JSONValue(9223372036854775808.0), std::nullopt},  // 2^63
      {JSONValue(1e19), std::nullopt},
      {JSONValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {JSONValue("3"), std::nullopt},
      {JSONValue(true), std::nullopt},
  };
  for (const auto& c : ints) EXPECT_EQ(c.value.asInt(), c.integer) << compact(c.value);

  EXPECT_EQ(JSONValue("3").asDouble(), std::nullopt);
  EXPECT_EQ(JSONValue(1).asBool(), std::nullopt);
  EXPECT_EQ(JSONValue(1).asString(), nullptr);
  EXPECT_EQ(JSONValue().asArray(), nullptr);
  EXPECT_EQ(JSONValue::array({}).asObject(), nullptr);

  const JSONValue object = parsed("{\"present\": null, \"n\": 2}");
  ASSERT_NE(object["present"], nullptr);
  EXPECT_TRUE(object["present"]->isNull());
  EXPECT_EQ(object["missing"], nullptr);
  EXPECT_EQ(object["n"]->asInt(), 2);
  EXPECT_EQ(parsed("[\"present\"]")["present"], nullptr);
  EXPECT_EQ(JSONValue("present")["present"], nullptr);
}

TEST(JSONValueTest, LiteralsBuildTheMatchingKinds) {
  EXPECT_EQ(JSONValue("text").kind(), Kind::string);
  EXPECT_EQ(JSONValue(std::string("text")).kind(), Kind::string);
  EXPECT_EQ(JSONValue(0).kind(), Kind::number);
  EXPECT_EQ(JSONValue(std::int64_t{1} << 40).asInt(), std::int64_t{1} << 40);
  EXPECT_EQ(JSONValue(nullptr).kind(), Kind::null);
  EXPECT_EQ(JSONValue(false).kind(), Kind::boolean);
  const JSONValue twice = JSONValue::object({{"k", 1}, {"other", 0}, {"k", "second"}});
  EXPECT_EQ(twice.asObject()->size(), 2u);
  EXPECT_EQ(*twice["k"], JSONValue("second"));
}

TEST(JSONValueTest, EqualityAndHashFollowValuesNotLayout) {
  JSONValue::Object forwards;
  forwards.emplace("a", 1);
  forwards.emplace("b", JSONValue::array({true, "x"}));
  const JSONValue reversed = parsed("{\"b\": [true, \"x\"], \"a\": 1.0}");
  EXPECT_EQ(JSONValue(forwards), reversed);
  EXPECT_EQ(JSONValue(forwards).hash(), reversed.hash());
  EXPECT_EQ(std::hash<JSONValue>{}(reversed), reversed.hash());

  EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
  EXPECT_EQ(JSONValue(0.0).hash(), JSONValue(-0.0).hash());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(JSONValue(nan), JSONValue(nan));

  const std::pair<JSONValue, JSONValue> different[] = {
      {JSONValue(false), JSONValue(0)},
      {JSONValue("1"), JSONValue(1)},
      {JSONValue(), JSONValue::object({})},
      {JSONValue::array({}), JSONValue::object({})},
      {JSONValue::array({1, 2}), JSONValue::array({2, 1})},
      {JSONValue::array({1}), JSONValue::array({1, 1})},
      {JSONValue::object({{"a", 1}}), JSONValue::object({{"b", 1}})},
      {JSONValue::object({{"a", 1}}), JSONValue::object({{"a", 2}})},
      // Pairs that an unordered combination of members and elements must still tell apart.
      {JSONValue::object({{"a", 1}, {"b", 2}}), JSONValue::object({{"a", 2}, {"b", 1}})},
      {JSONValue::array({JSONValue::array({})}), JSONValue::array({})},
  };
  for (const auto& [a, b] : different) {
    EXPECT_NE(a, b) << compact(a) << " vs " << compact(b);
    EXPECT_NE(a.hash(), b.hash()) << compact(a) << " vs " << compact(b);
  }
}

TEST(JSONValueTest, DeepTreesBuiltInCodeCompareHashAndDieWithoutRecursion) {
  constexpr int kDepth = 200'000;
  const JSONValue deep = nestedArrays(kDepth);
  const JSONValue same = nestedArrays(kDepth);
  const JSONValue otherLeaf = nestedArrays(kDepth, 2);
  EXPECT_EQ(deep, same);
  EXPECT_NE(deep, otherLeaf);
  EXPECT_EQ(deep.hash(), same.hash());
  auto text = deep.data();
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, ErrorKind::valueTooDeep);

  JSONValue object = JSONValue::object({});
  for (int i = 0; i < kDepth; ++i) object = JSONValue::object({{"k", std::move(object)}});
  JSONValue copy = object;  // shared storage: destroying one copy leaves the other whole
  object = JSONValue();
  EXPECT_EQ(copy.asObject()->size(), 1u);
}

TEST(JSONValueTest, CopiesShareImmutableStorageAcrossThreads) {
  const JSONValue value = parsed("{\"list\": [1, 2, 3], \"name\": \"n\"}");
  std::vector<std::jthread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([value] {
      for (int i = 0; i < 1000; ++i) {
        JSONValue copy = value;
        EXPECT_EQ(copy["list"]->asArray()->size(), 3u);
      }
    });
  }
  readers.clear();
  EXPECT_EQ(compact(value), "{\"list\":[1,2,3],\"name\":\"n\"}");
}

struct Sample {
  std::string name;
  double scale = 1;
  std::optional<std::int64_t> count;
  static Sample decode(const JSONReader& r) {
    return {r.required<std::string>("name"), r.value<double>("scale", 1), r.optional<std::int64_t>("count")};
  }
  void encode(JSONWriter& w) const {
    w.set("name", name);
    w.set("scale", scale);
    w.set("count", count);
  }
  bool operator==(const Sample&) const = default;
};

TEST(JSONValueTest, ConvertsRecordsThroughTheirJSONCoding) {
  const Sample sample{"a/b", 2.5, 3};
  auto value = JSONValueCoding::encode(sample);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, JSONValue::object({{"name", "a/b"}, {"scale", 2.5}, {"count", 3}}));
  EXPECT_EQ(JSONValueCoding::decode<Sample>(*value), sample);

  EXPECT_FALSE(JSONValueCoding::encode(Sample{"x", std::numeric_limits<double>::infinity(), {}}));
  auto missing = JSONValueCoding::decode<Sample>(JSONValue::object({{"scale", 1}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, DecodingError::Kind::keyNotFound);
  auto wrongKind = JSONValueCoding::decode<Sample>(JSONValue::object({{"name", 5}}));
  ASSERT_FALSE(wrongKind);
  EXPECT_EQ(wrongKind.error().kind, DecodingError::Kind::typeMismatch);
  EXPECT_FALSE(JSONValueCoding::decode<Sample>(
      JSONValue::object({{"name", "x"}, {"scale", std::numeric_limits<double>::quiet_NaN()}})));
}

}  // namespace
}  // namespace vx::JSONValueTests
