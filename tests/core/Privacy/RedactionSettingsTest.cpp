#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Privacy/RedactionScanInfo.h"
#include "core/Privacy/RedactionSettings.h"
#include "core/Project/JSONFailureCases.h"

namespace vx {
namespace {

using K = SensitiveKind;

TEST(SensitiveKind, RawValuesNamesAndTheDefaultSet) {
  EXPECT_EQ(allCases<K>().size(), 9u);
  EXPECT_EQ(allCases<K>().back(), K::name);
  EXPECT_EQ(enumFromRaw<K>("privateKey"), K::privateKey);
  EXPECT_FALSE(enumFromRaw<K>("Email"));
  EXPECT_EQ(displayName(K::apiKey), "API key");
  EXPECT_EQ(pluralName(K::custom), "custom matches");
  EXPECT_EQ(symbol(K::privateKey), symbol(K::apiKey));

  const auto& defaults = RedactionSettings::defaultKinds();
  EXPECT_EQ(defaults.size(), 8u);
  EXPECT_FALSE(defaults.contains(K::name));
  EXPECT_EQ(RedactionSettings{}.kinds, defaults);
}

TEST(RedactionSettings, ReadingIsLenientAboutKindNames) {
  struct Case {
    const char* json;
    std::set<K> kinds;
  };
  const Case cases[] = {
      {"{}", RedactionSettings::defaultKinds()},
      {R"({"kinds":null})", RedactionSettings::defaultKinds()},
      {R"({"kinds":[]})", {}},
      {R"({"kinds":["email","passport","email"]})", {K::email}},
      {R"({"kinds":["Email","name"]})", {K::name}},
  };
  for (const Case& c : cases) {
    const auto read = decodeJSON<RedactionSettings>(c.json);
    ASSERT_TRUE(read) << c.json;
    EXPECT_EQ(read->kinds, c.kinds) << c.json;
  }
  EXPECT_EQ(decodeJSON<RedactionSettings>("{}"), RedactionSettings{});

  const std::string good = R"({"kinds":["email"],"customWords":[],"customPatterns":[],"prefersBlur":false})";
  testing::expectDecodeFailures<RedactionSettings>({
      {testing::withKey(good, "kinds", R"("email")"),
       "kinds: Expected to decode Array but found a string instead."},
      {testing::withKey(good, "kinds", "[7]"),
       "kinds.0: Expected to decode String but found a number instead."},
      {testing::withKey(good, "prefersBlur", "1"),
       "prefersBlur: Expected to decode Bool but found a number instead."},
      {testing::withKey(good, "customWords", R"("x")"),
       "customWords: Expected to decode Array but found a string instead."},
  });
}

TEST(RedactionSettings, WritingSortsKindsByName) {
  RedactionSettings s;
  s.kinds = {K::token, K::email};
  s.customWords = {" Acme ", ""};
  EXPECT_EQ(*encodeJSON(s), R"({"customPatterns":[],"customWords":[" Acme ",""],"kinds":["email","token"],)"
                            R"("prefersBlur":false})");
  EXPECT_EQ(decodeJSON<RedactionSettings>(*encodeJSON(s)), s);
  const std::string defaults = *encodeJSON(RedactionSettings{});
  EXPECT_NE(defaults.find(R"(["apiKey","card","custom","email","phone","privateKey","secret","token"])"),
            std::string::npos);
}

TEST(RedactionSettings, EqualityFollowsListOrderButNotSetOrder) {
  RedactionSettings a;
  a.customWords = {"one", "two"};
  RedactionSettings b = a;
  b.customWords = {"two", "one"};
  EXPECT_NE(a, b);
  RedactionSettings c = a;
  c.kinds = {};
  for (K kind : {K::secret, K::email}) c.kinds.insert(kind);
  RedactionSettings d = a;
  d.kinds = {};
  for (K kind : {K::email, K::secret}) d.kinds.insert(kind);
  EXPECT_EQ(c, d);
  EXPECT_EQ(std::hash<RedactionSettings>{}(c), std::hash<RedactionSettings>{}(d));
  EXPECT_NE(std::hash<RedactionSettings>{}(a), std::hash<RedactionSettings>{}(b));
}

TEST(RedactionScanInfo, JSONWithItsThreeRequiredKeys) {
  RedactionScanInfo info;
  info.date = Date(std::chrono::milliseconds(1'700'000'000'250));
  info.settings.prefersBlur = true;
  info.ranges = {{0, 5}, {10, 2.5}};
  const std::string text = *encodeJSON(info);
  EXPECT_NE(text.find(R"("date":"2023-11-14T22:13:20.250Z")"), std::string::npos);
  EXPECT_EQ(decodeJSON<RedactionScanInfo>(text), info);
  // Dates without fractions read too.
  const auto whole =
      decodeJSON<RedactionScanInfo>(testing::withKey(text, "date", R"("2023-11-14T22:13:20Z")"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->date, Date(std::chrono::seconds(1'700'000'000)));

  std::vector<testing::DecodeFailure> failures;
  testing::addMissingKeys(failures, text, {"date", "settings", "ranges"});
  failures.push_back({testing::withKey(text, "date", R"("yesterday")"),
                      "date: Expected date string to be ISO8601-formatted."});
  testing::expectDecodeFailures<RedactionScanInfo>(failures);
}

}  // namespace
}  // namespace vx
