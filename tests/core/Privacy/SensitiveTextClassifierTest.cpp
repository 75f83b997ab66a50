#include "core/Privacy/SensitiveTextClassifier.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/Privacy/SensitiveText.h"
#include "core/Privacy/UTF16Text.h"

namespace vx {
namespace {

// Keys are put together from pieces here, so that no secret scanner takes this file for a leak.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out;
}

const std::string kStripeKey = joined({"sk", "_live_", "51HqLyjWDarjtT1zdp7dc"});
const std::string kJWT = joined({"ey", "JhbGciOiJIUzI1NiJ9", ".", "ey", "JzdWIiOiIxMjM0NTY3ODkwIn0", ".",
                                 "dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"});
const std::string kGitHubToken = joined({"gh", "p_", "R2d9Xk4LmQ7pZ1vB8nT5wY3cH6jF0sAeUq12"});

RedactionSettings withKinds(std::set<SensitiveKind> kinds) {
  RedactionSettings settings;
  settings.kinds = std::move(kinds);
  return settings;
}

RedactionSettings allKinds() {
  std::set<SensitiveKind> kinds;
  for (SensitiveKind kind : allCases<SensitiveKind>()) kinds.insert(kind);
  return withKinds(kinds);
}

std::string describe(const std::vector<SensitiveMatch>& matches) {
  std::string out;
  for (const SensitiveMatch& m : matches)
    out += std::string(rawValue(m.kind)) + "[" + std::to_string(m.range.location) + "+" +
           std::to_string(m.range.length) + "]=" + m.value + " ";
  return out;
}

// Each built-in rule on one real-shaped example: the one finding and its value.
TEST(SensitiveTextClassifier, EachRuleFindsItsForm) {
  struct Case {
    int rule;
    std::string line;
    SensitiveKind kind;
    std::string value;
  };
  const std::string pem = joined({"-----BEGIN ", "OPENSSH PRIVATE", " KEY-----"});
  const std::string anthropic = joined({"sk", "-ant-", "api03-", "R2d9Xk4LmQ7pZ1vB8nT5wY3cH6jF0sAe"});
  const std::string openAI = joined({"sk", "-proj-", "4fGh8JkL2mNq6RsT0vWx3YzA5bCd"});
  const std::string aws = joined({"AK", "IA", "Z7QW3RT5YU8IO2PL"});
  const std::string fineGrained = joined({"github", "_pat_", "11ABCDEFG0123456789_abcdefghijklmnopqrstuv"});
  const std::string gitLab = joined({"gl", "pat-", "xY3kL9mN2pQ7rS4tV8wZ"});
  const std::string slack = joined({"xo", "xb-", "1234567890-abcdefGHIJ"});
  const std::string google = joined({"AI", "za", "SyD3kLm9nP2qR7sT4vW8xZ1aB5cE6fG0hJ"});
  const std::string webhook = joined({"wh", "sec_", "MfKQ9r8GKYqrTwjUPD8ILPZIo2La"});
  const std::string sendGrid =
      joined({"SG", ".", "ngeVfQFYQlKU0ufo8x5d1A", ".", "TwL2iGABf9DHoTf-09kqeF8tAmbihYzrnop"});
  const std::string huggingFace = joined({"hf", "_", "jQ2kWmXvBnRtYuIoPaSdFgHjKlZxCv"});
  const std::string loneObject = joined({"ey", "JhbGciOiJSUzI1NiIsInR5cCI6"});
  const Case cases[] = {
      {1, pem, SensitiveKind::privateKey, pem},
      {2, "ANTHROPIC " + anthropic, SensitiveKind::apiKey, anthropic},
      {3, "key " + openAI, SensitiveKind::apiKey, openAI},
      {4, "aws_access_key_id = " + aws, SensitiveKind::apiKey, aws},
      {5, "export GH=" + kGitHubToken, SensitiveKind::apiKey, kGitHubToken},
      {6, fineGrained, SensitiveKind::apiKey, fineGrained},
      {7, "PAT " + gitLab, SensitiveKind::apiKey, gitLab},
      {8, "slack " + slack, SensitiveKind::apiKey, slack},
      {9, "maps " + google, SensitiveKind::apiKey, google},
      {10, "stripe " + kStripeKey, SensitiveKind::apiKey, kStripeKey},
      {11, "signing " + webhook, SensitiveKind::apiKey, webhook},
      {12, "mail " + sendGrid, SensitiveKind::apiKey, sendGrid},
      {13, "HF " + huggingFace, SensitiveKind::apiKey, huggingFace},
      {14, "jwt " + kJWT, SensitiveKind::token, kJWT},
      {15, "header " + loneObject, SensitiveKind::token, loneObject},
      {16, "Authorization: Bearer abc123def456ghi789jkl", SensitiveKind::token, "abc123def456ghi789jkl"},
      {17, "GET https://api.example.com/v1?key=Zx9Yw8Vu7Ts6&page=2", SensitiveKind::token, "Zx9Yw8Vu7Ts6"},
      {18, "postgres://admin:S3cr3tPw@db.internal:5432/app", SensitiveKind::token, "S3cr3tPw"},
      {19, "Contact: jane.doe@example.org", SensitiveKind::email, "jane.doe@example.org"},
      {20, "Card 4242 4242 4242 4242 exp 12/29", SensitiveKind::card, "4242 4242 4242 4242"},
      {21, "password: a1b2c3d4", SensitiveKind::secret, "a1b2c3d4"},
      {22, "Call +1 (415) 555-0134 today", SensitiveKind::phone, "+1 (415) 555-0134"},
      {23, "SMS +441632960961", SensitiveKind::phone, "+441632960961"},
  };
  ASSERT_EQ(SensitiveTextClassifier::ruleCount(), 23u);
  const SensitiveTextClassifier classifier(RedactionSettings{});
  for (const Case& c : cases) {
    const auto found = classifier.matches(c.line);
    ASSERT_EQ(found.size(), 1u) << "rule " << c.rule << ": " << describe(found);
    EXPECT_EQ(found[0].kind, c.kind) << "rule " << c.rule;
    EXPECT_EQ(found[0].value, c.value) << "rule " << c.rule;
    EXPECT_EQ(found[0].range.location, UTF16Text::fromUTF8(c.line.substr(0, c.line.find(c.value))).size())
        << "rule " << c.rule;
  }
}

TEST(SensitiveTextClassifier, OverlapsAndChecks) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<SensitiveMatch> expected;
    RedactionSettings settings = RedactionSettings{};
  };
  std::set<SensitiveKind> noApiKeys = RedactionSettings::defaultKinds();
  noApiKeys.erase(SensitiveKind::apiKey);
  const std::string jwtURL = "https://app.example.com/cb#access_token=" + kJWT + "&state=1";
  const Case cases[] = {
      {"the value after a caption, not the caption",
       "password: a1b2c3d4",
       {{SensitiveKind::secret, {10, 8}, "a1b2c3d4"}}},
      {"a placeholder", "password: changeme", {}},
      {"an environment reference", "password: ${DB_PASS}", {}},
      {"a dotted configuration path", "password = settings.database.pw", {}},
      {"a vendor key after a caption is one key",
       "api_key=" + kStripeKey,
       {{SensitiveKind::apiKey, {8, kStripeKey.size()}, kStripeKey}}},
      {"with API keys off the caption rule takes it",
       "api_key=" + kStripeKey,
       {{SensitiveKind::secret, {8, kStripeKey.size()}, kStripeKey}},
       withKinds(noApiKeys)},
      {"a JWT in a URL is one token",
       jwtURL,
       {{SensitiveKind::token, {jwtURL.find("ey"), kJWT.size()}, kJWT}}},
      {"only the password of a URL's user information",
       "https://bob:Pa55word@example.com/x",
       {{SensitiveKind::token, {12, 8}, "Pa55word"}}},
      {"a card number failing Luhn is nothing", "4242 4242 4242 4241", {}},
      {"a phone number with country and area codes",
       "+1 (415) 555-0134",
       {{SensitiveKind::phone, {0, 17}, "+1 (415) 555-0134"}}},
      {"a random-looking run",
       "build aB3cD4eF5gH6iJ7kL8mN9pQ done",
       {{SensitiveKind::secret, {6, 23}, "aB3cD4eF5gH6iJ7kL8mN9pQ"}}},
      {"a digest is no secret", "commit da39a3ee5e6b4b0d3255bfef95601890afd80709", {}},
      {"nothing to find", "Open the Files window and press Save", {}},
      {"empty text", "", {}},
      {"no kinds, no findings", "password: a1b2c3d4 jane@example.org", {}, withKinds({})},
  };
  for (const Case& c : cases) {
    const SensitiveTextClassifier classifier(c.settings);
    EXPECT_EQ(classifier.matches(c.line), c.expected)
        << c.name << ": " << describe(classifier.matches(c.line));
  }
}

// UTF-16 offsets behind an emoji, and a Cyrillic look-alike folded away in the value and the hash.
TEST(SensitiveTextClassifier, RangesAreUTF16UnitsOfTheTextAsGiven) {
  const SensitiveTextClassifier classifier(RedactionSettings{});
  const auto mail = classifier.matches("\U0001F600 Mail ann@ex\u0430mple.com");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0], (SensitiveMatch{SensitiveKind::email, {8, 15}, "ann@example.com"}));

  // A GitHub token whose "p" is a Cyrillic er.
  std::string disguised = kGitHubToken;
  disguised.replace(2, 1, "\u0440");
  const auto key = classifier.matches("\U0001F511 " + disguised);
  ASSERT_EQ(key.size(), 1u) << describe(key);
  EXPECT_EQ(key[0].kind, SensitiveKind::apiKey);
  EXPECT_EQ(key[0].range, (UTF16Range{3, kGitHubToken.size()}));
  EXPECT_EQ(key[0].value, kGitHubToken);
  const std::array<std::uint8_t, 3> salt = {1, 2, 3};
  EXPECT_EQ(SensitiveText::hash(key[0].value, salt), SensitiveText::hash(kGitHubToken, salt));
}

TEST(SensitiveTextClassifier, CustomWordsAndPatterns) {
  RedactionSettings settings;
  settings.customWords = {"  project falcon ", "", "a+b"};
  settings.customPatterns = {"INV-\\d{4}", "", "([unclosed"};
  const SensitiveTextClassifier classifier(settings);
  EXPECT_EQ(classifier.usableCustomCount(), 3u) << "the empty entries and the broken pattern are left out";
  EXPECT_EQ(classifier.matches("PROJECT FALCON ships INV-2041; a+b, aab"),
            (std::vector<SensitiveMatch>{{SensitiveKind::custom, {0, 14}, "PROJECT FALCON"},
                                         {SensitiveKind::custom, {21, 8}, "INV-2041"},
                                         {SensitiveKind::custom, {31, 3}, "a+b"}}));
  std::set<SensitiveKind> noCustom = RedactionSettings::defaultKinds();
  noCustom.erase(SensitiveKind::custom);
  settings.kinds = noCustom;
  EXPECT_TRUE(SensitiveTextClassifier(settings).matches("project falcon").empty());
}

// A pattern with catastrophic backtracking, as a shared project could carry: the line still ends,
// the pattern is dropped, and the rest of the scan goes on without it.
TEST(SensitiveTextClassifier, ACatastrophicPatternIsDropped) {
  RedactionSettings settings;
  settings.customWords = {"falcon"};
  settings.customPatterns = {"(a+)+$"};
  const SensitiveTextClassifier classifier(settings);
  ASSERT_EQ(classifier.usableCustomCount(), 2u);
  const std::string line = "falcon jane@example.org " + std::string(40, 'a') + "!";
  const auto first = classifier.matches(line);
  EXPECT_EQ(classifier.usableCustomCount(), 1u);
  EXPECT_EQ(describe(first), "custom[0+6]=falcon email[7+16]=jane@example.org ");
  // A copy shares what was learnt.
  const SensitiveTextClassifier copy = classifier;
  EXPECT_EQ(copy.matches(line), first);
  EXPECT_EQ(copy.usableCustomCount(), 1u);
}

// A project file may carry any number of entries of any length: a scan takes the first ones
// within the bounds and leaves the rest out before compiling anything.
TEST(SensitiveTextClassifier, TakesOnlyTheCustomEntriesWithinTheBounds) {
  RedactionSettings settings;
  settings.customWords.assign(1000, "falcon");
  settings.customPatterns.assign(1000, "INV-\\d{4}");
  EXPECT_EQ(SensitiveTextClassifier(settings).usableCustomCount(),
            RedactionSettings::kMostCustomWords + RedactionSettings::kMostCustomPatterns);

  const std::string words(RedactionSettings::kMostCustomWordCharacters, 'w');
  std::string accented;  // at the bound in characters, twice that in bytes
  for (std::size_t i = 0; i < RedactionSettings::kMostCustomWordCharacters; ++i) accented += "\u00E9";
  settings.customWords = {words, words + "w", accented, accented + "x"};
  settings.customPatterns = {"INV-\\d{4}", std::string(RedactionSettings::kMostCustomPatternCharacters, 'p'),
                             std::string(RedactionSettings::kMostCustomPatternCharacters + 1, 'p'),
                             std::string(240 << 10, '(')};
  EXPECT_EQ(SensitiveTextClassifier(settings).usableCustomCount(), 4u)
      << "the word and the pattern just past their bounds, and the 240 KB pattern, are left out";
}

// 1,000 patterns that backtrack without end on the line: all of a line's custom expressions share
// one budget, the costliest goes when it runs out, and what needs no time still finds its match.
TEST(SensitiveTextClassifier, ALineSharesOneTimeBudget) {
  RedactionSettings settings;
  settings.customWords = {"falcon"};
  settings.customPatterns.assign(1000, "(a+)+$");
  settings.customPatterns[RedactionSettings::kMostCustomPatterns - 1] = "INV-\\d{4}";
  const SensitiveTextClassifier classifier(settings);
  const std::size_t usable = 1 + RedactionSettings::kMostCustomPatterns;
  ASSERT_EQ(classifier.usableCustomCount(), usable);
  const std::string line = "falcon INV-2041 " + std::string(40, 'a') + "!";
  EXPECT_EQ(describe(classifier.matches(line)), "custom[0+6]=falcon custom[7+8]=INV-2041 ");
  EXPECT_EQ(classifier.usableCustomCount(), usable - 1);
  EXPECT_EQ(describe(classifier.matches(line)), "custom[0+6]=falcon custom[7+8]=INV-2041 ");
  EXPECT_EQ(classifier.usableCustomCount(), usable - 2);
}

// Look-behinds copy the matcher's whole state at every step, so that a long chain of them took
// seconds for each unit of the engine's own time limit; within the length bound the line's budget
// stops it.
TEST(SensitiveTextClassifier, ALookBehindChainIsStoppedByTheBudget) {
  std::string chain;
  while (chain.size() + 13 <= RedactionSettings::kMostCustomPatternCharacters) chain += "(?<!a{0,80}c)";
  RedactionSettings settings;
  settings.customWords = {"falcon"};
  settings.customPatterns = {chain};
  const SensitiveTextClassifier classifier(settings);
  ASSERT_EQ(classifier.usableCustomCount(), 2u);
  const std::string line = "falcon jane@example.org " + std::string(80, 'a') + "b";
  EXPECT_EQ(describe(classifier.matches(line)), "custom[0+6]=falcon email[7+16]=jane@example.org ");
  EXPECT_EQ(classifier.usableCustomCount(), 1u);
}

TEST(SensitiveTextClassifier, PersonalNamesOnlyWhenSwitchedOn) {
  const std::string line = "Reviewed by Anna Schmidt and Dr. Weber, assigned to Jos\u00E9";
  EXPECT_TRUE(SensitiveTextClassifier(RedactionSettings{}).matches(line).empty());
  std::set<SensitiveKind> kinds = RedactionSettings::defaultKinds();
  kinds.insert(SensitiveKind::name);
  EXPECT_EQ(describe(SensitiveTextClassifier(withKinds(kinds)).matches(line)),
            "name[12+12]=Anna Schmidt name[33+5]=Weber name[52+4]=Jos\u00E9 ");
  EXPECT_TRUE(SensitiveTextClassifier(withKinds(kinds)).matches("Open Settings, then Save As").empty());
}

TEST(SensitiveTextClassifier, SecretCaptions) {
  EXPECT_TRUE(SensitiveTextClassifier::isSecretLabel(" Password : "));
  EXPECT_TRUE(SensitiveTextClassifier::isSecretLabel("API_KEY="));
  EXPECT_TRUE(SensitiveTextClassifier::isSecretLabel("*Secret*"));
  EXPECT_TRUE(SensitiveTextClassifier::isSecretLabel("\tPersonal Access Token:"));
  EXPECT_FALSE(SensitiveTextClassifier::isSecretLabel("password hint"));
  EXPECT_FALSE(SensitiveTextClassifier::isSecretLabel("::"));
}

// Many scanner tasks share one classifier.
TEST(SensitiveTextClassifier, SharedAcrossThreads) {
  RedactionSettings settings = allKinds();
  settings.customWords = {"falcon"};
  const SensitiveTextClassifier classifier(settings);
  const std::string line = "falcon: jane@example.org, Anna Schmidt, " + kStripeKey;
  const auto expected = classifier.matches(line);
  ASSERT_EQ(expected.size(), 4u) << describe(expected);
  std::vector<std::jthread> threads;
  std::array<bool, 4> same{};
  for (std::size_t i = 0; i < same.size(); ++i) {
    threads.emplace_back([&, i] {
      bool ok = true;
      for (int n = 0; n < 50; ++n) ok = ok && classifier.matches(line) == expected;
      same[i] = ok;
    });
  }
  threads.clear();
  for (bool ok : same) EXPECT_TRUE(ok);
}

// The user's locale changes neither case-insensitive matching nor lower-casing: under a Turkish one
// "I" lowers to a dotless i in the C library.
TEST(SensitiveTextClassifier, FindsTheSameUnderGermanAndTurkishLocales) {
  RedactionSettings settings = allKinds();
  settings.customWords = {"invoice"};
  const std::vector<std::string> lines = {
      "PASSWORD: Tr0ub4dor3 INVOICE 1.234,56 EUR",
      "API_KEY=" + kStripeKey,
      "Tel. +49 (030) 1234-5678, IBAN-frei, ANNA.IVANOVA@EXAMPLE.COM",
      "Kart: 4242-4242-4242-4242 \u0130stanbul Ilker Y\u0131lmaz",
  };
  const auto run = [&] {
    std::vector<std::string> out;
    const SensitiveTextClassifier classifier(settings);
    for (const std::string& line : lines) out.push_back(describe(classifier.matches(line)));
    out.push_back(SensitiveTextClassifier::isSecretLabel("API KEY:") ? "label" : "no label");
    return out;
  };
  const std::vector<std::string> plain = run();
  EXPECT_NE(plain[0].find("secret[10+10]=Tr0ub4dor3"), std::string::npos) << plain[0];
  EXPECT_NE(plain[0].find("custom[21+7]=INVOICE"), std::string::npos) << plain[0];
  EXPECT_EQ(plain.back(), "label");

  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      ADD_FAILURE() << "missing locale " << locale << " (scripts/setup makes it)";
      continue;
    }
    EXPECT_EQ(run(), plain) << locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace vx
