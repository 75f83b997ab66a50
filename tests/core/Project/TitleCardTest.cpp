#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

#include "core/Project/TitleCard.h"

namespace vx::TitleCardTests {
namespace {

TitleCard card(double duration, OverlayAnimation animation) {
  return TitleCard("Launch", "", duration, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1, animation);
}

struct ProgressValue {
  double progress, expected;
};

TEST(TitleCard, ReadsAnEmptyObjectAsTheDefaultCard) {
  const auto read = decodeJSON<TitleCard>("{}");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, "");
  EXPECT_EQ(read->subtitle, "");
  EXPECT_EQ(read->duration, 2.0);
  EXPECT_EQ(read->background, (RGBAColor{0.07, 0.075, 0.09, 1}));
  EXPECT_EQ(read->textColor, (RGBAColor{1, 1, 1, 1}));
  EXPECT_EQ(read->fontSize, 0.1);
  EXPECT_EQ(read->animation, OverlayAnimation::fade);
  EXPECT_TRUE(read->isEmpty());
  EXPECT_EQ(*read, TitleCard{});
  EXPECT_EQ(decodeJSON<TitleCard>(R"({"text":null,"duration":null,"animation":null})"), TitleCard{});
}

TEST(TitleCard, DurationIsAtLeastThreeTenthsWhenMadeOrRead) {
  for (auto [given, stored] : {std::pair{0.1, 0.3}, {-1.0, 0.3}, {NAN, 0.3}, {0.3, 0.3}, {4.0, 4.0}}) {
    EXPECT_EQ(card(given, OverlayAnimation::fade).duration, stored) << given;
  }
  EXPECT_EQ(decodeJSON<TitleCard>(R"({"duration":0.1})")->duration, 0.3);
  EXPECT_EQ(decodeJSON<TitleCard>(R"({"duration":-5})")->duration, 0.3);
  EXPECT_EQ(decodeJSON<TitleCard>(R"({"duration":5})")->duration, 5);
}

TEST(TitleCard, EmptyWhenBothTextsAreBlank) {
  struct Case {
    const char* text;
    const char* subtitle;
    bool empty;
  };
  for (const Case& c : {Case{"", "", true},
                        {"   ", "", true},
                        {"\t", " \t ", true},
                        {"\u00A0\u2003", "", true},  // no-break and em spaces are spaces too
                        {"\n", "", false},           // line breaks are text
                        {"\r\n", "", false},
                        {"", "Sub", false},
                        {"  Intro  ", "", false},
                        {" \u0301", "", false}}) {
    TitleCard t;
    t.text = c.text;
    t.subtitle = c.subtitle;
    EXPECT_EQ(t.isEmpty(), c.empty) << "'" << c.text << "' / '" << c.subtitle << "'";
  }
}

TEST(TitleCard, OpacityFadesOverAShareOfTheCard) {
  struct Case {
    double duration;
    OverlayAnimation animation;
    std::initializer_list<ProgressValue> values;
  };
  const Case cases[] = {
      // 2 s: each fade is 0.35 s, a share of 0.175.
      {2,
       OverlayAnimation::fade,
       {{-0.1, 0}, {0, 0}, {0.0875, 0.875}, {0.175, 1}, {0.5, 1}, {0.825, 1}, {0.9125, 0.875}, {1, 0}}},
      // 1 s: 0.3 s, a share of 0.3, for the moving animations too.
      {1, OverlayAnimation::slideUp, {{0, 0}, {0.15, 0.875}, {0.5, 1}, {0.85, 0.875}, {1, 0}, {1.2, 0}}},
      {1, OverlayAnimation::typewriter, {{0.15, 0.875}}},
      {2, OverlayAnimation::none, {{0, 1}, {0.05, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const TitleCard t = card(c.duration, c.animation);
    for (const ProgressValue& v : c.values) {
      EXPECT_NEAR(t.opacity(v.progress), v.expected, 1e-9) << c.duration << " s at " << v.progress;
    }
  }
  // Set directly, below the floor: the fade share stays 0.3.
  TitleCard tiny = card(1, OverlayAnimation::fade);
  tiny.duration = 0;
  EXPECT_NEAR(tiny.opacity(0.15), 0.875, 1e-9);
}

TEST(TitleCard, TypewriterRevealsOverTheFirstHalf) {
  const TitleCard typed = card(2, OverlayAnimation::typewriter);
  for (const ProgressValue& v : {ProgressValue{0, 0}, {0.25, 0.5}, {0.5, 1}, {0.9, 1}, {1, 1}, {-0.5, 0}}) {
    EXPECT_EQ(typed.reveal(v.progress), v.expected) << v.progress;
  }
  for (OverlayAnimation other : {OverlayAnimation::none, OverlayAnimation::fade, OverlayAnimation::spring}) {
    EXPECT_EQ(card(2, other).reveal(0.1), 1);
  }
}

TEST(TitleCard, JSONWritesEveryKey) {
  const TitleCard t("Launch", "Version 2", 3.5, {0, 0, 0, 1}, {1, 0.5, 0, 1}, 0.12,
                    OverlayAnimation::typewriter);
  constexpr const char* kText =
      R"({"animation":"typewriter","background":{"a":1,"b":0,"g":0,"r":0},"duration":3.5,"fontSize":0.12,)"
      R"("subtitle":"Version 2","text":"Launch","textColor":{"a":1,"b":0,"g":0.5,"r":1}})";
  EXPECT_EQ(encodeJSON(t), kText);
  EXPECT_EQ(decodeJSON<TitleCard>(kText), t);
  EXPECT_EQ(decodeJSON<TitleCard>(R"({"text":"Hi","layout":"centre"})")->text, "Hi");

  struct Case {
    const char* json;
    const char* described;
  };
  for (const Case& c :
       {Case{R"({"duration":"2"})", "duration: Expected to decode Double but found a string instead."},
        {R"({"text":5})", "text: Expected to decode String but found a number instead."},
        {R"({"animation":"wipe"})",
         "animation: Cannot initialize OverlayAnimation from invalid String value wipe"},
        {R"({"background":{"r":1,"g":1,"b":1}})", "background.a: missing"},
        {R"({"textColor":[1,1,1,1]})",
         "textColor: Expected to decode Dictionary but found an array instead."}}) {
    const auto result = decodeJSON<TitleCard>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(TitleCard, EqualCardsHashAlike) {
  const std::hash<TitleCard> hash;
  const TitleCard a = card(2, OverlayAnimation::fade);
  TitleCard b = a;
  EXPECT_EQ(hash(a), hash(b));
  b.subtitle = "More";
  const std::unordered_set<TitleCard> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx::TitleCardTests
