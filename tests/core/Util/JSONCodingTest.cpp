#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Util/Graphemes.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {
namespace {

enum class Flavour { plain, fancy };
}  // namespace

template <>
struct EnumTable<Flavour> {
  static constexpr std::string_view typeName = "Flavour";
  static constexpr std::array cases = {EnumCase{Flavour::plain, "plain", "Plain"},
                                       EnumCase{Flavour::fancy, "fancy", "Fancy"}};
};

namespace {

struct Inner {
  double scale = 1;
  std::int64_t count = 0;
  static Inner decode(const JSONReader& r) {
    return {r.required<double>("scale"), r.value<std::int64_t>("count", 0)};
  }
  void encode(JSONWriter& w) const {
    w.set("scale", scale);
    w.set("count", count);
  }
  bool operator==(const Inner&) const = default;
};

struct Outer {
  std::string name;
  std::vector<Inner> items;
  std::optional<Flavour> flavour;
  UUID id;
  Date when;
  Data blob;
  static Outer decode(const JSONReader& r) {
    Outer o;
    o.name = r.value<std::string>("name", "Untitled");
    o.items = r.value<std::vector<Inner>>("items", {});
    o.flavour = r.optional<Flavour>("flavour");
    o.id = r.value<UUID>("id", {});
    o.when = r.value<Date>("when", {});
    o.blob = r.value<Data>("blob", {});
    return o;
  }
  void encode(JSONWriter& w) const {
    w.set("name", name);
    w.set("items", items);
    w.set("flavour", flavour);
    w.set("id", id);
    w.set("when", when);
    w.set("blob", blob);
  }
  bool operator==(const Outer&) const = default;
};

TEST(JSONCoding, RoundTripWritesSortedKeysWithoutSpaces) {
  Outer o;
  o.name = "Demo";
  o.items = {{2.5, 3}, {0.1, -4}};
  o.flavour = Flavour::fancy;
  o.id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  o.when = *ISODate::parse("2026-12-16T15:45:40.123Z");
  o.blob = Data{{0, 1, 2, 250}};
  const auto text = encodeJSON(o);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"blob":"AAEC+g==","flavour":"fancy","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                   R"("items":[{"count":3,"scale":2.5},{"count":-4,"scale":0.1}],"name":"Demo",)"
                   R"("when":"2026-12-16T15:45:40.123Z"})");
  const auto back = decodeJSON<Outer>(*text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, o);
}

TEST(JSONCoding, FieldOrderLayoutKeepsTheWrittenOrderAndEveryDouble) {
  Outer o;
  o.name = "Demo";
  o.items = {{2, 3}, {0.1, -4}, {std::nan(""), 0}};
  o.flavour = Flavour::plain;
  o.id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  o.when = *ISODate::parse("2026-12-16T15:45:40.123Z");
  const auto text = encodeJSON(o, JSONLayout::fieldOrder);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"name":"Demo","items":[{"scale":2.0,"count":3},{"scale":0.1,"count":-4},)"
                   R"({"scale":null,"count":0}],"flavour":"plain","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                   R"("when":"2026-12-16T15:45:40.123Z","blob":""})");
  o.items.pop_back();
  const auto back = decodeJSON<Outer>(*encodeJSON(o, JSONLayout::fieldOrder));
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, o);
}

TEST(JSONCoding, NullAndMissingReadAsDefaultsAndUnknownKeysAreIgnored) {
  const auto o = decodeJSON<Outer>(R"({"name":null,"flavour":null,"extra":[1,2]})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name, "Untitled");
  EXPECT_FALSE(o->flavour);
}

TEST(JSONCoding, ErrorsCarryTheirCodingPath) {
  struct Case {
    const char* text;
    DecodingError::Kind kind;
    const char* described;
  };
  const Case cases[] = {
      {R"({"items":[{"scale":1},{"scale":"big"}]})", DecodingError::Kind::typeMismatch,
       "items.1.scale: Expected to decode Double but found a string instead."},
      {R"({"items":[{"scale":1},{"count":2}]})", DecodingError::Kind::keyNotFound, "items.1.scale: missing"},
      {R"({"items":[{"scale":null}]})", DecodingError::Kind::valueNotFound,
       "items.0.scale: Expected Double value but found null instead."},
      {R"({"items":[{"scale":1,"count":1.5}]})", DecodingError::Kind::dataCorrupted,
       "items.0.count: Parsed JSON number <1.5> does not fit in Int."},
      {R"({"items":[{"scale":1,"count":1e30}]})", DecodingError::Kind::dataCorrupted,
       "items.0.count: Parsed JSON number <1e+30> does not fit in Int."},
      {R"({"items":[{"scale":1,"count":18446744073709551615}]})", DecodingError::Kind::dataCorrupted,
       "items.0.count: Parsed JSON number <18446744073709551615> does not fit in Int."},
      {R"({"items":[{"scale":1,"count":-9223372036854775809}]})", DecodingError::Kind::dataCorrupted,
       "items.0.count: Parsed JSON number <-9.223372036854776e+18> does not fit in Int."},
      {R"({"flavour":"Fancy"})", DecodingError::Kind::dataCorrupted,
       "flavour: Cannot initialize Flavour from invalid String value Fancy"},
      {R"({"id":"nope"})", DecodingError::Kind::dataCorrupted,
       "id: Attempted to decode UUID from invalid UUID string."},
      {R"({"blob":"abc"})", DecodingError::Kind::dataCorrupted,
       "blob: Encountered Data is not valid Base64."},
      {R"({"items":{}})", DecodingError::Kind::typeMismatch,
       "items: Expected to decode Array but found a dictionary instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<Outer>(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().kind, c.kind) << c.text;
    EXPECT_EQ(result.error().describe(), c.described) << c.text;
  }
}

TEST(JSONCoding, WholeFloatsReadAsIntegers) {
  const auto inner = decodeJSON<Inner>(R"({"scale":2,"count":3.0})");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->count, 3);
  EXPECT_EQ(inner->scale, 2.0);
}

TEST(JSONCoding, MalformedTextAndDeepNestingAreErrorsNotCrashes) {
  for (const std::string& text : {std::string("{"), std::string("[1,]"), std::string(""), std::string("nul"),
                                  std::string(100000, '['), std::string(600, '[') + std::string(600, ']')}) {
    const auto result = decodeJSON<Outer>(text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DecodingError::Kind::dataCorrupted);
  }
}

// Bytes of a fixed generator, with closing brackets beyond the opening ones now and then, and
// far more brackets than the nesting limit.
std::string randomBytes() {
  std::string bytes(256 * 1024, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(JSONCoding, NestingIsRefusedBeyondItsLimitExactly) {
  const auto nested = [](int depth, std::string_view inside = "") {
    return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
  };
  const std::string tooDeep = "The given data was not valid JSON: it nests too deeply.";
  struct Case {
    std::string text;
    std::string refusal;  // empty: read
  };
  const Case cases[] = {
      {nested(ParsedJSON::kMaxDepth), ""},
      {nested(ParsedJSON::kMaxDepth + 1), tooDeep},
      {"{\"a\":" + nested(ParsedJSON::kMaxDepth - 1) + "}", ""},
      {"{\"a\":" + nested(ParsedJSON::kMaxDepth) + "}", tooDeep},
      // Beyond what the fast parser takes at all, and as text that is no JSON.
      {nested(5000), tooDeep},
      {std::string(600, '['), tooDeep},
      // Brackets in strings are no nesting.
      {nested(ParsedJSON::kMaxDepth, "\"[[[[{{{{\\\"[[\""), ""},
      {nested(ParsedJSON::kMaxDepth - 1, "1,]"), "The given data was not valid JSON."},
      // What is no JSON before it goes deep is no JSON: a close first, or random bytes.
      {"]" + nested(ParsedJSON::kMaxDepth + 1), "The given data was not valid JSON."},
      {std::string(600, '{'), "The given data was not valid JSON."},
      {"\x93\xfe" + std::string(ParsedJSON::kMaxDepth + 1, '{'), "The given data was not valid JSON."},
      {randomBytes(), "The given data was not valid JSON."},
  };
  JSONWorkspace workspace;
  for (const Case& c : cases) {
    for (const auto& parsed : {ParsedJSON::parse(c.text), ParsedJSON::parse(c.text, workspace)}) {
      if (c.refusal.empty()) {
        EXPECT_TRUE(parsed) << c.text.substr(0, 40);
      } else {
        ASSERT_FALSE(parsed) << c.text.substr(0, 40);
        EXPECT_EQ(parsed.error().debugDescription, c.refusal) << c.text.substr(0, 40);
      }
    }
  }
}

TEST(JSONCoding, NonFiniteDoublesFailTheWrite) {
  const auto text = encodeJSON(Inner{std::nan(""), 1});
  ASSERT_FALSE(text);
}

TEST(JSONCoding, NumbersIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  const auto text = encodeJSON(Inner{0.25, 1});
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"count":1,"scale":0.25})");
}

TEST(ISODate, ReadsWithAndWithoutFractionsAndOffsets) {
  const auto a = ISODate::parse("2026-12-16T15:45:40Z");
  const auto b = ISODate::parse("2026-12-16T15:45:40.000Z");
  const auto c = ISODate::parse("2026-12-16T16:45:40+01:00");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, *c);
  EXPECT_EQ(ISODate::format(*a), "2026-12-16T15:45:40.000Z");
  for (const char* bad : {"2026-13-01T00:00:00Z", "2026-12-16 15:45:40Z", "2026-12-16T15:45:40", "x"}) {
    EXPECT_FALSE(ISODate::parse(bad)) << bad;
  }
}

// The clock counts nanoseconds: a date it cannot hold is refused, never wrapped round to another.
TEST(ISODate, DatesBeyondTheClocksRangeAreRefusedNotWrapped) {
  for (const char* beyond : {"3000-01-01T00:00:00Z", "2262-04-12T00:00:00Z", "1677-09-21T00:00:00Z",
                             "0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999Z"}) {
    EXPECT_FALSE(ISODate::parse(beyond)) << beyond;
  }
  for (const char* inside :
       {"2262-04-10T23:59:59.999Z", "1677-09-22T00:00:00.000Z", "1970-01-01T00:00:00.000Z"}) {
    const auto date = ISODate::parse(inside);
    ASSERT_TRUE(date) << inside;
    EXPECT_EQ(ISODate::format(*date), inside);
  }
}

TEST(UUID, RandomIsVersion4AndUpperCaseTextRoundTrips) {
  const UUID id = UUID::random();
  const std::string text = id.uuidString();
  EXPECT_EQ(text.size(), 36u);
  EXPECT_EQ(text[14], '4');
  EXPECT_EQ(text, [&] {
    std::string up = text;
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return up;
  }());
  EXPECT_EQ(UUID::fromString(text), id);
  EXPECT_NE(UUID::random(), id);
}

TEST(UUID, ReadsEitherCaseAndRefusesAnythingElse) {
  const auto id = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), id);
  for (const char* text : {
           "",
           "e621e1f8-c36c-495a-93fc-0c247a3e6e5",    // one digit short
           "e621e1f8-c36c-495a-93fc-0c247a3e6e5f0",  // one digit over
           "e621e1f8c-36c-495a-93fc-0c247a3e6e5f",   // a hyphen one place late
           "e621e1f8-c36c-495a-93fc+0c247a3e6e5f",   // another sign for the last hyphen
           "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",   // a letter past f
           "e621e1f8-c36c-495a-93fc-0c247a3e6e-f",   // a hyphen among the digits
           "{621e1f8-c36c-495a-93fc-0c247a3e6e5f",
       })
    EXPECT_FALSE(UUID::fromString(text)) << text;
  std::string high = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
  high[30] = static_cast<char>(0xE6);  // a byte beyond ASCII
  EXPECT_FALSE(UUID::fromString(high));
}

TEST(Base64, KnownVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (auto [plain, encoded] : vectors) {
    const std::vector<std::uint8_t> bytes(plain, plain + std::strlen(plain));
    EXPECT_EQ(Base64::encode(bytes), encoded);
    EXPECT_EQ(Base64::decode(encoded), bytes);
  }
  EXPECT_FALSE(Base64::decode("Zm9=Yg=="));
  EXPECT_FALSE(Base64::decode("Zm9"));
}

TEST(Graphemes, CountsClustersNotBytes) {
  EXPECT_EQ(Graphemes::count(""), 0u);
  EXPECT_EQ(Graphemes::count("abc"), 3u);
  EXPECT_EQ(Graphemes::count("e\xCC\x81"), 1u);                         // e + combining acute
  EXPECT_EQ(Graphemes::count("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), 1u);  // thumbs up, skin tone
  EXPECT_EQ(Graphemes::prefix("he\xCC\x81llo", 2), "he\xCC\x81");
}

TEST(CowVector, CopiesShareUntilWritten) {
  CowVector<int> a{1, 2, 3};
  CowVector<int> b = a;
  EXPECT_TRUE(a.sharesStorageWith(b));
  b.mutate().push_back(4);
  EXPECT_FALSE(a.sharesStorageWith(b));
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(CowVector<int>{}, CowVector<int>(std::vector<int>{}));
}

}  // namespace
}  // namespace vx
