#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/Transcript.h"
#include "tests/core/Project/JSONFailureCases.h"

namespace vx::TranscriptTests {
namespace {

const UUID kFirstID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID kSecondID = *UUID::fromString("0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69");

TranscriptWord word(double start, double end, std::string text = "word") {
  return TranscriptWord(UUID::random(), std::move(text), start, end, 0.9f);
}

Transcript withEnvelope(std::vector<std::uint8_t> bytes) {
  Transcript t;
  t.envelope = std::move(bytes);
  return t;
}

TEST(TranscriptEnvelope, PacksLevelsLinearlyInDecibels) {
  const std::vector<float> levels = {1.0f, 0.5f, 0.1f, 0.01f, 0.0f, 2.0f, -0.5f, 1e-7f, NAN, INFINITY};
  EXPECT_EQ(Transcript::packEnvelope(levels),
            (std::vector<std::uint8_t>{255, 234, 184, 113, 0, 255, 0, 0, 0, 255}));
  EXPECT_TRUE(Transcript::packEnvelope({}).empty());
}

TEST(TranscriptEnvelope, EveryByteComesBackFromTheLevelItStandsFor) {
  // Byte b stands for 72·b/255 − 72 dB relative to full scale.
  std::vector<float> levels;
  std::vector<std::uint8_t> bytes;
  for (int b = 0; b <= 255; ++b) {
    levels.push_back(static_cast<float>(std::pow(10.0, (72.0 * b / 255 - 72) / 20)));
    bytes.push_back(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(Transcript::packEnvelope(levels), bytes);

  // And the bytes survive the document's Base64 form.
  Transcript t = withEnvelope(bytes);
  t.localeIdentifier = "en_US";
  const auto back = decodeJSON<Transcript>(*encodeJSON(t));
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(back->envelope, t.envelope);
}

TEST(TranscriptEnvelope, QuietestMomentInARange) {
  const Transcript t = withEnvelope({50, 40, 40, 60, 40});
  struct Case {
    double lower, upper;
    std::optional<double> expected;
  };
  for (const Case& c : {
           // Bytes 1, 2 and 4 are equally quiet; byte 2 lies at the centre.
           Case{0, 0.04, 0.025},
           // Less than two bytes: nothing.
           Case{0.01, 0.01, std::nullopt},
           // Cut at the last byte: bytes 3 and 4.
           Case{0.03, 1.0, 0.045},
           // Starts at byte 0: bytes 0 and 1.
           Case{-1, 0.01, 0.015},
           // Entirely past the end or before the start.
           Case{1, 2, std::nullopt},
           Case{-1, -0.5, std::nullopt},
           // The centre (1.5) lies between bytes 1 and 2: the earlier stays.
           Case{0, 0.03, 0.015},
       }) {
    const std::optional<double> got = t.quietest(c.lower, c.upper);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.lower << "…" << c.upper;
    if (got) {
      EXPECT_NEAR(*got, *c.expected, 1e-12) << c.lower << "…" << c.upper;
    }
  }
  // The quietest byte wins over nearness to the centre.
  EXPECT_NEAR(*withEnvelope({10, 20, 30, 20, 30}).quietest(0, 0.04), 0.005, 1e-12);
  EXPECT_FALSE(Transcript{}.quietest(0, 10));
  EXPECT_FALSE(t.quietest(NAN, NAN));
}

TEST(TranscriptSounds, StretchesBetweenWordsThatAreMostlyLoud) {
  const auto levels = [](int from, int to) {
    std::vector<float> l(40, 0.0f);
    for (int k = from; k <= to; ++k) l[k] = 0.05f;
    return l;
  };
  const std::vector<TranscriptWord> twoWords = {word(0, 1), word(2, 3)};
  struct Case {
    const char* what;
    std::vector<TranscriptWord> words;
    std::vector<float> levels;
    std::vector<TimeRange> expected;
  };
  const std::vector<Case> cases = {
      {"six of ten buckets loud", twoWords, levels(12, 17), {{1.2, 0.6}}},
      {"four of ten is below half", twoWords, levels(12, 15), {}},
      {"quiet buckets between the loud ones count",
       twoWords,
       [] {
         std::vector<float> l(40, 0.0f);
         for (int k : {11, 12, 14, 15, 19}) l[k] = 0.02f;
         return l;
       }(),
       {{1.1, 0.9}}},
      // Half of the two buckets is loud, but one bucket is no sound.
      {"one loud bucket", {word(0, 1), word(1.25, 2)}, levels(10, 10), {}},
      {"two loud buckets", {word(0, 1), word(1.25, 2)}, levels(10, 11), {{1.0, 0.2}}},
      {"a single word", {word(0, 1)}, levels(12, 17), {}},
      {"words 0.2 s apart", {word(0, 1), word(1.2, 2)}, levels(0, 39), {}},
      {"no levels", twoWords, {}, {}},
      {"the gap is cut at the last level",
       {word(0, 1), word(2, 9)},
       std::vector<float>(15, 1.0f),
       {{1.0, 0.5}}},
  };
  for (const Case& c : cases) {
    const auto got = Transcript::unrecognisedSoundsBetween(c.words, c.levels, 0.1, 0.02f, 0.25);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].start, c.expected[i].start, 1e-9) << c.what;
      EXPECT_NEAR(got[i].duration, c.expected[i].duration, 1e-9) << c.what;
    }
  }
  // Every gap gives its own range, in word order.
  std::vector<float> both(60, 0.0f);
  for (int k = 12; k <= 17; ++k) both[k] = both[k + 30] = 0.5f;
  const auto got = Transcript::unrecognisedSoundsBetween(std::vector{word(0, 1), word(2, 4), word(5, 6)},
                                                         both, 0.1, 0.02f, 0.25);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[1].start, 4.2, 1e-9);
}

TEST(TranscriptWord, FillersAreBareTextsOfTheSet) {
  struct Case {
    const char* text;
    const char* bare;
    bool isFiller;
  };
  for (const Case& c : {
           Case{"Um,", "um", true},
           Case{"UMM.", "umm", true},
           Case{"Ah!", "ah", true},
           Case{"(hmm)", "hmm", true},
           Case{"(Hmm…)", "hmm", true},
           Case{"\t mhm \t", "mhm", true},
           Case{"hmmm", "hmmm", false},
           Case{"uh-huh", "uh-huh", false},
           Case{"like", "like", false},
           // Line breaks are not trimmed.
           Case{"um\n", "um\n", false},
           Case{"ÄH?", "äh", false},
           Case{"…", "", false},
       }) {
    const TranscriptWord w(kFirstID, c.text, 0, 1, 1);
    EXPECT_EQ(w.bare(), c.bare) << c.text;
    EXPECT_EQ(w.isFiller(), c.isFiller) << c.text;
  }
  EXPECT_EQ(Transcript::fillerWords().size(), 15u);
}

TEST(TranscriptWord, InitialiserKeepsTheEndAfterTheStartButReadingKeepsIt) {
  const TranscriptWord made(kFirstID, "late", 5, 4, 0.5f);
  EXPECT_EQ(made.end, 5);
  EXPECT_EQ(made.duration(), 0);
  const auto read = decodeJSON<TranscriptWord>(
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"late","start":5,"end":4,"confidence":0.5})");
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(read->end, 4);
  EXPECT_EQ(read->duration(), -1);
}

constexpr const char* kWordJSON =
    R"({"confidence":0.9,"end":1.25,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0.5,"text":"Hello,"})";

TEST(TranscriptWord, JSONRoundTripAndFailures) {
  const TranscriptWord w(kFirstID, "Hello,", 0.5, 1.25, 0.9f);
  EXPECT_EQ(encodeJSON(w), kWordJSON);
  EXPECT_EQ(decodeJSON<TranscriptWord>(kWordJSON), w);

  const auto with = [](const char* key, std::string_view value) {
    return testing::withKey(kWordJSON, key, value);
  };
  std::vector<testing::DecodeFailure> cases = {
      {with("text", "null"), "text: Expected String value but found null instead."},
      {with("start", R"("0.5")"), "start: Expected to decode Double but found a string instead."},
      {with("confidence", "true"), "confidence: Expected to decode Double but found bool instead."},
      {with("confidence", "1e39"), "confidence: Parsed JSON number <1e+39> does not fit in Float."},
      {with("id", R"("word-1")"), "id: Attempted to decode UUID from invalid UUID string."},
  };
  testing::addMissingKeys(cases, kWordJSON, {"id", "text", "start", "end", "confidence"});
  testing::expectDecodeFailures<TranscriptWord>(cases);
  EXPECT_TRUE(decodeJSON<TranscriptWord>(with("speaker", R"("A")")));
}

TEST(Transcript, InitialiserSortsWordsStablyByStart) {
  std::vector<TranscriptWord> words = {word(3, 4, "c"), word(1, 2, "a"), word(2, 3, "b1"),
                                       word(2, 2.5, "b2")};
  const Transcript t(words, {}, "en_US", {}, {});
  std::string order;
  for (const TranscriptWord& w : t.words) order += w.text + " ";
  EXPECT_EQ(order, "a b1 b2 c ");
  EXPECT_EQ(t.plainText(), "a b1 b2 c");
  EXPECT_EQ(Transcript{}.plainText(), "");
  const Transcript hello(
      {TranscriptWord(kFirstID, "Hello,", 0, 0.4, 1), TranscriptWord(kSecondID, "world.", 0.5, 1, 1)}, {},
      "en_US", {}, {});
  EXPECT_EQ(hello.plainText(), "Hello, world.");
}

Transcript sampleTranscript() {
  return Transcript(
      {TranscriptWord(kSecondID, "world.", 0.5, 1, 0.75f), TranscriptWord(kFirstID, "Hello,", 0, 0.4, 1)},
      {{1.2, 0.6}}, "de_DE", *ISODate::parse("2026-01-02T03:04:05.678Z"), {0, 127, 255});
}

constexpr const char* kTranscriptJSON =
    R"({"createdAt":"2026-01-02T03:04:05.678Z","envelope":"AH//","localeIdentifier":"de_DE",)"
    R"("unrecognisedSounds":[{"duration":0.6,"start":1.2}],)"
    R"("words":[{"confidence":1,"end":0.4,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0,"text":"Hello,"},)"
    R"({"confidence":0.75,"end":1,"id":"0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69","start":0.5,"text":"world."}]})";

TEST(Transcript, JSONWritesEveryKeyAndReadsItBack) {
  const Transcript t = sampleTranscript();
  EXPECT_EQ(encodeJSON(t), kTranscriptJSON);
  const auto back = decodeJSON<Transcript>(kTranscriptJSON);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, t);
  EXPECT_EQ(std::hash<Transcript>{}(*back), std::hash<Transcript>{}(t));

  // Copies share the large lists until one is changed.
  Transcript copy = t;
  EXPECT_TRUE(copy.words.sharesStorageWith(t.words));
  EXPECT_TRUE(copy.envelope.sharesStorageWith(t.envelope));
  copy.envelope.mutate()[0] = 1;
  EXPECT_EQ(t.envelope[0], 0);
  EXPECT_NE(copy, t);
  EXPECT_NE(std::hash<Transcript>{}(copy), std::hash<Transcript>{}(t));
}

TEST(Transcript, MissingAndNullKeysTakeTheirDefaults) {
  for (const char* text : {"{}", R"({"words":null,"unrecognisedSounds":null,"localeIdentifier":null,)"
                                 R"("createdAt":null,"envelope":null,"language":"en"})"}) {
    const auto before = std::chrono::system_clock::now();
    const auto t = decodeJSON<Transcript>(text);
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(t) << t.error().describe();
    EXPECT_TRUE(t->words.empty());
    EXPECT_TRUE(t->unrecognisedSounds.empty());
    EXPECT_TRUE(t->envelope.empty());
    EXPECT_EQ(t->localeIdentifier, Transcript::currentLocaleIdentifier());
    EXPECT_FALSE(t->localeIdentifier.empty());
    EXPECT_GE(t->createdAt, std::chrono::floor<std::chrono::milliseconds>(before));
    EXPECT_LE(t->createdAt, after);
    // The made-up date survives a round trip through the stored form.
    EXPECT_EQ(decodeJSON<Transcript>(*encodeJSON(*t)), *t);
  }
}

TEST(Transcript, ReadingPutsWordsInOrderOfStart) {
  const std::string wordAt = R"({"id":"%","text":"w","start":#,"end":9,"confidence":1})";
  std::string words;
  for (const char* start : {"3", "1", "2"}) {
    std::string w = wordAt;
    w.replace(w.find('%'), 1, UUID::random().uuidString());
    w.replace(w.find('#'), 1, start);
    words += (words.empty() ? "" : ",") + w;
  }
  const auto t = decodeJSON<Transcript>(R"({"words":[)" + words + "]}");
  ASSERT_TRUE(t) << t.error().describe();
  ASSERT_EQ(t->words.size(), 3u);
  EXPECT_EQ(t->words[0].start, 1);
  EXPECT_EQ(t->words[1].start, 2);
  EXPECT_EQ(t->words[2].start, 3);
}

TEST(Transcript, JSONReadFailures) {
  const auto with = [](const char* key, std::string_view value) {
    return testing::withKey(kTranscriptJSON, key, value);
  };
  nlohmann::json wordless = nlohmann::json::parse(kTranscriptJSON);
  wordless["words"][1].erase("confidence");
  testing::expectDecodeFailures<Transcript>({
      {wordless.dump(), "words.1.confidence: missing"},
      {with("words", "{}"), "words: Expected to decode Array but found a dictionary instead."},
      {with("unrecognisedSounds", R"([{"start":1}])"), "unrecognisedSounds.0.duration: missing"},
      {with("localeIdentifier", "7"),
       "localeIdentifier: Expected to decode String but found a number instead."},
      {with("createdAt", R"("yesterday")"), "createdAt: Expected date string to be ISO8601-formatted."},
      {with("createdAt", "0"), "createdAt: Expected to decode String but found a number instead."},
      {with("envelope", R"("not base64!")"), "envelope: Encountered Data is not valid Base64."},
      {with("envelope", "[1,2]"), "envelope: Expected to decode String but found an array instead."},
  });
}

}  // namespace
}  // namespace vx::TranscriptTests
