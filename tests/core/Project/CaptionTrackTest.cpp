#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Project/CaptionTrack.h"

namespace vx::CaptionTrackTests {
namespace {

CaptionCue cueAt(double start, double duration, std::string text = "line") {
  return CaptionCue(UUID::random(), start, duration, std::move(text), {});
}

std::string repeated(std::string_view part, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += part;
  return s;
}

std::vector<std::string> textsOf(const std::vector<CaptionCue>& cues) {
  std::vector<std::string> texts;
  for (const CaptionCue& c : cues) texts.push_back(c.text);
  return texts;
}

TEST(CaptionTrack, DefaultTrack) {
  const CaptionTrack t;
  EXPECT_FALSE(t.isEnabled);
  EXPECT_EQ(t.style, CaptionStyle::minimal);
  EXPECT_TRUE(t.cues.empty());
  EXPECT_EQ(t.position, (UnitPoint2{0.5, 0.88}));
  EXPECT_EQ(t.fontSize, 0.042);
  EXPECT_EQ(t.color, RGBAColor::white());
  EXPECT_EQ(t.highlightColor, RGBAColor::fromHex("#FFD166"));
  EXPECT_EQ(t.backgroundColor, (RGBAColor{0, 0, 0, 0.6}));
  EXPECT_EQ(t.reveal, CaptionReveal::line);
  EXPECT_EQ(t.animation, CaptionAnimation::appear);
  EXPECT_EQ(t.font, CaptionFont::system);
}

TEST(CaptionTrack, LookEnumerations) {
  const auto expectTable = []<class E>(std::initializer_list<EnumCase<E>> expected) {
    const auto all = allCases<E>();
    ASSERT_EQ(all.size(), expected.size());
    std::size_t i = 0;
    for (const EnumCase<E>& c : expected) {
      EXPECT_EQ(all[i++], c.value);
      EXPECT_EQ(rawValue(c.value), c.rawValue);
      EXPECT_EQ(displayName(c.value), c.displayName);
      EXPECT_EQ(decodeJSON<E>("\"" + std::string(c.rawValue) + "\""), c.value);
    }
  };
  expectTable.operator()<CaptionStyle>({{CaptionStyle::minimal, "minimal", "Minimal"},
                                        {CaptionStyle::creator, "creator", "Creator"},
                                        {CaptionStyle::karaoke, "karaoke", "Karaoke"},
                                        {CaptionStyle::developer, "developer", "Developer"}});
  expectTable.operator()<CaptionReveal>(
      {{CaptionReveal::line, "line", "Line by line"}, {CaptionReveal::word, "word", "Word by word"}});
  expectTable.operator()<CaptionAnimation>({{CaptionAnimation::appear, "appear", "Appear"},
                                            {CaptionAnimation::fade, "fade", "Fade in"},
                                            {CaptionAnimation::slide, "slide", "Slide in"}});
  expectTable.operator()<CaptionFont>({{CaptionFont::system, "system", "System"},
                                       {CaptionFont::rounded, "rounded", "Rounded"},
                                       {CaptionFont::serif, "serif", "Serif"},
                                       {CaptionFont::mono, "mono", "Mono"}});

  struct Flags {
    CaptionStyle style;
    bool uppercase, highlights, monospaced;
  };
  for (const Flags& f : {Flags{CaptionStyle::minimal, false, false, false},
                         {CaptionStyle::creator, true, false, false},
                         {CaptionStyle::karaoke, false, true, false},
                         {CaptionStyle::developer, false, false, true}}) {
    EXPECT_EQ(isUppercase(f.style), f.uppercase) << rawValue(f.style);
    EXPECT_EQ(highlightsWords(f.style), f.highlights) << rawValue(f.style);
    EXPECT_EQ(isMonospaced(f.style), f.monospaced) << rawValue(f.style);
  }
}

constexpr const char* kDefaultTrackJSON =
    R"({"animation":"appear","backgroundColor":{"a":0.6,"b":0,"g":0,"r":0},"color":{"a":1,"b":1,"g":1,"r":1},)"
    R"("cues":[],"font":"system","fontSize":0.042,"highlightColor":{"a":1,"b":0.4,"g":0.8196078431372549,"r":1},)"
    R"("isEnabled":false,"position":{"x":0.5,"y":0.88},"reveal":"line","style":"minimal"})";

TEST(CaptionTrack, JSONKeepsTheDefaultPlateApartFromNoPlate) {
  EXPECT_EQ(encodeJSON(CaptionTrack{}), kDefaultTrackJSON);
  EXPECT_EQ(decodeJSON<CaptionTrack>("{}"), CaptionTrack{});
  // Null takes the default like a missing key, except for the plate.
  EXPECT_EQ(decodeJSON<CaptionTrack>(R"({"style":null,"cues":null,"fontSize":null,"color":null})"),
            CaptionTrack{});

  CaptionTrack noPlate;
  noPlate.backgroundColor.reset();
  const auto read = decodeJSON<CaptionTrack>(R"({"backgroundColor":null})");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, noPlate);
  const std::string written = *encodeJSON(noPlate);
  EXPECT_NE(written.find(R"("backgroundColor":null)"), std::string::npos) << written;
  EXPECT_EQ(decodeJSON<CaptionTrack>(written), noPlate);

  const CaptionTrack full{true,
                          CaptionStyle::karaoke,
                          {CaptionCue(UUID::random(), 1, 2, "Hi there", {{"Hi", 1, 2}, {"there", 2, 3}})},
                          {0.5, 0.1},
                          0.06,
                          RGBAColor{1, 0, 0, 1},
                          RGBAColor{0, 1, 0, 1},
                          RGBAColor{0, 0, 1, 0.3},
                          CaptionReveal::word,
                          CaptionAnimation::slide,
                          CaptionFont::mono};
  EXPECT_EQ(decodeJSON<CaptionTrack>(*encodeJSON(full)), full);
}

TEST(CaptionTrack, JSONReadFailures) {
  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"style":"fancy"})", "style: Cannot initialize CaptionStyle from invalid String value fancy"},
      {R"({"reveal":"letter"})", "reveal: Cannot initialize CaptionReveal from invalid String value letter"},
      {R"({"animation":"Fade"})",
       "animation: Cannot initialize CaptionAnimation from invalid String value Fade"},
      {R"({"font":3})", "font: Expected to decode String but found a number instead."},
      {R"({"isEnabled":"yes"})", "isEnabled: Expected to decode Bool but found a string instead."},
      {R"({"fontSize":"big"})", "fontSize: Expected to decode Double but found a string instead."},
      {R"({"position":{"x":0.5}})", "position.y: missing"},
      {R"({"backgroundColor":"#000000"})",
       "backgroundColor: Expected to decode Dictionary but found a string instead."},
      {R"({"highlightColor":{"r":1,"g":1,"b":1}})", "highlightColor.a: missing"},
      {R"({"cues":{}})", "cues: Expected to decode Array but found a dictionary instead."},
      {R"({"cues":[{"id":"0F5C2E1A-9B7D-4C3E-8A61-2D4F6B8C0E12","start":0,"duration":1,"text":"a"}]})",
       "cues.0.words: missing"},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<CaptionTrack>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(CaptionTrack, CueAtTakesTheFirstCueInListOrder) {
  CaptionTrack t;
  t.cues = {cueAt(5, 2, "late"), cueAt(0, 2, "first"), cueAt(2, 3, "second"), cueAt(4, 2, "overlapping")};
  t.cues.mutate().push_back(cueAt(8, 1, "negative"));
  t.cues.mutate().back().duration = -1;
  struct Case {
    double at;
    const char* text;  // nullptr: none
  };
  for (const Case& c : {Case{-0.1, nullptr},
                        {0, "first"},
                        {1.99, "first"},
                        {2, "second"},    // an end hands over
                        {4.5, "second"},  // the earlier in the list
                        {5, "late"},      // whatever its start
                        {6.5, "late"},
                        {7, nullptr},
                        {8, nullptr},
                        {8.5, nullptr},
                        {NAN, nullptr}}) {
    const CaptionCue* cue = t.cue(c.at);
    if (c.text == nullptr) {
      EXPECT_EQ(cue, nullptr) << "at " << c.at;
    } else {
      ASSERT_NE(cue, nullptr) << "at " << c.at;
      EXPECT_EQ(cue->text, c.text) << "at " << c.at;
    }
  }
  EXPECT_EQ(CaptionTrack{}.cue(0), nullptr);
}

TEST(CaptionTrack, VisibleTextByLineOrByWord) {
  const CaptionCue cue(UUID::random(), 1, 2, "One two three",
                       {{"One", 1.0, 1.4}, {"two", 1.4, 1.9}, {"three", 1.9, 3}});
  CaptionTrack t;
  for (double at : {0.0, 1.5, 2.5}) EXPECT_EQ(t.visibleText(cue, at), "One two three");
  t.reveal = CaptionReveal::word;
  struct Case {
    double at;
    const char* text;
  };
  for (const Case& c :
       {Case{0.5, "One"}, {1.0, "One"}, {1.5, "One two"}, {2.0, "One two three"}, {NAN, "One"}}) {
    EXPECT_EQ(t.visibleText(cue, c.at), c.text) << "at " << c.at;
  }
  // Every started word shows, not only a leading run.
  const CaptionCue shuffled(UUID::random(), 1, 2, "a b c", {{"a", 2, 3}, {"b", 1, 2}, {"c", 1.5, 3}});
  EXPECT_EQ(t.visibleText(shuffled, 1.6), "b c");
  EXPECT_EQ(t.visibleText(shuffled, 0), "a");
  // A cue without words shows its text.
  EXPECT_EQ(t.visibleText(cueAt(0, 1, "plain"), 0.5), "plain");
}

TEST(CaptionTrack, EntranceEasesOverTheFirstFifthOfASecond) {
  const CaptionCue cue = cueAt(3, 2);
  CaptionTrack t;
  for (double at : {0.0, 3.0, 3.05, 10.0}) EXPECT_EQ(t.entrance(cue, at), 1);
  for (CaptionAnimation animation : {CaptionAnimation::fade, CaptionAnimation::slide}) {
    t.animation = animation;
    struct Case {
      double at, expected;
    };
    for (const Case& c : {Case{2, 0}, {3, 0}, {3.11, 0.875}, {3.22, 1}, {4.9, 1}, {6, 1}, {NAN, 0}}) {
      EXPECT_NEAR(t.entrance(cue, c.at), c.expected, 1e-9) << "at " << c.at;
    }
  }
}

TEST(CaptionTrack, ScriptCuesShareTheDurationByWords) {
  const std::string nine = "abcdefghi";
  std::string script;
  for (int i = 0; i < 10; ++i) script += (i ? " " : "") + nine;
  const auto cues = CaptionTrack::cuesFromScript(script, 0, 10, 42);
  ASSERT_EQ(cues.size(), 3u);
  const double starts[] = {0, 4, 8}, durations[] = {4, 4, 2};
  const std::size_t counts[] = {4, 4, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(cues[i].start, starts[i]);
    EXPECT_DOUBLE_EQ(cues[i].duration, durations[i]);
    ASSERT_EQ(cues[i].words.size(), counts[i]);
    for (std::size_t w = 0; w < counts[i]; ++w) {
      const CaptionWord& word = cues[i].words[w];
      EXPECT_EQ(word.text, nine);
      EXPECT_DOUBLE_EQ(word.start, starts[i] + static_cast<double>(w));
      EXPECT_DOUBLE_EQ(word.end, word.start + 1);
    }
  }
  EXPECT_EQ(cues[0].text, nine + " " + nine + " " + nine + " " + nine);
  EXPECT_NE(cues[0].id, cues[1].id);

  // Started later, the same lines move along; words get equal time whatever their length.
  const auto later = CaptionTrack::cuesFromScript("a bbbbbbbbbbbbbbbbbbbb", 5, 3, 42);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].start, 5);
  EXPECT_DOUBLE_EQ(later[0].words[1].start, 6.5);
  EXPECT_DOUBLE_EQ(later[0].words[1].end, 8);
}

TEST(CaptionTrack, ScriptLinesBreakAtTheLimitAndAtLateSentenceEnds) {
  const std::string ten = "aaaaaaaaaa", twenty = ten + ten;
  struct Case {
    std::string script;
    std::int64_t limit;
    std::vector<std::string> lines;
  };
  const std::string longWord(50, 'x');
  const std::vector<Case> cases = {
      // A sentence closes its line once the line holds more than half the limit (22 of 42)...
      {ten + " bbbbbbbbbb. cc", 42, {ten + " bbbbbbbbbb.", "cc"}},
      {ten + " bbbbbbbbbb! cc", 42, {ten + " bbbbbbbbbb!", "cc"}},
      {ten + " bbbbbbbbbb? cc", 42, {ten + " bbbbbbbbbb?", "cc"}},
      // ...but not at 21, nor with any other last character.
      {ten + " bbbbbbbbb. cc", 42, {ten + " bbbbbbbbb. cc"}},
      {ten + " bbbbbbbbbb, cc", 42, {ten + " bbbbbbbbbb, cc"}},
      // Exactly the limit fits; one more character does not.
      {twenty + " " + twenty + "a", 42, {twenty + " " + twenty + "a"}},
      {twenty + " " + twenty + "aa", 42, {twenty, twenty + "aa"}},
      // A word over the limit stands alone, first or not.
      {longWord + " a b", 42, {longWord, "a b"}},
      {"a " + longWord + " b", 42, {"a", longWord, "b"}},
      // Characters, not bytes: twenty accented letters (decomposed, 3 bytes each), and emoji.
      {repeated("e\u0301", 20) + " " + twenty + "a", 42, {repeated("e\u0301", 20) + " " + twenty + "a"}},
      {"\U0001F600\U0001F600 abc", 6, {"\U0001F600\U0001F600 abc"}},
      // An odd limit halves towards zero: 5 → 2, so "ab." (3 > 2) closes its line.
      {"ab. c", 5, {"ab.", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textsOf(CaptionTrack::cuesFromScript(c.script, 0, 6, c.limit)), c.lines) << c.script;
  }
}

TEST(CaptionTrack, ScriptWordsSplitOnlyAtSpacesAndLineFeeds) {
  struct Case {
    const char* script;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"  one \n\n two  ", {"one", "two"}},
      {"a\tb c", {"a\tb", "c"}},
      {"a\u00A0b", {"a\u00A0b"}},
      {"a\r\nb", {"a\r\nb"}},  // a carriage return and line feed are one character
      {"a\nb", {"a", "b"}},
      {"a \u0301b", {"a \u0301b"}},  // a space carrying a combining mark is no space
      {"e\u0301 b", {"e\u0301", "b"}},
  };
  for (const Case& c : cases) {
    const auto cues = CaptionTrack::cuesFromScript(c.script, 0, 1, 42);
    std::vector<std::string> words;
    for (const CaptionCue& cue : cues)
      for (const CaptionWord& w : cue.words) words.push_back(w.text);
    EXPECT_EQ(words, c.words) << c.script;
  }
  for (const char* blank : {"", "   ", " \n \n"})
    EXPECT_TRUE(CaptionTrack::cuesFromScript(blank, 0, 5, 42).empty());
  for (double duration : {0.0, -1.0, std::nan("")})
    EXPECT_TRUE(CaptionTrack::cuesFromScript("hello", 0, duration, 42).empty());
}

TEST(CaptionTrack, ShortScriptCuesOverlapAndTheEarlierWins) {
  const std::string sentence = std::string(21, 's') + ".";
  const auto cues = CaptionTrack::cuesFromScript(sentence + " " + sentence + " " + sentence, 0, 0.1, 42);
  ASSERT_EQ(cues.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(cues[i].start, static_cast<double>(i) / 30, 1e-12);
    EXPECT_EQ(cues[i].duration, 0.1);
    EXPECT_NEAR(cues[i].words[0].end - cues[i].words[0].start, 1.0 / 30, 1e-12);
  }
  CaptionTrack t;
  t.cues = cues;
  EXPECT_EQ(t.cue(0.05), &t.cues[0]);
  EXPECT_EQ(t.cue(0.12), &t.cues[1]);
}

TEST(CaptionTrack, EqualTracksHashAlike) {
  const std::hash<CaptionTrack> hash;
  CaptionTrack a;
  a.cues = {cueAt(1, 2)};
  CaptionTrack b = a;
  EXPECT_EQ(hash(a), hash(b));
  b.backgroundColor.reset();
  EXPECT_NE(a, b);
  const std::unordered_set<CaptionTrack> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx::CaptionTrackTests
