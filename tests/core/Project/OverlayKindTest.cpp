#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Project/OverlayAnimation.h"
#include "core/Project/OverlayKind.h"

namespace vx {
namespace {

TEST(OverlayKind, EveryKindRoundTripsWithItsNameAndSpace) {
  struct Case {
    OverlayKind kind;
    const char* json;
    const char* displayName;
    bool isSourceSpace;
  };
  const NormalizedRect region{0.1, 0.2, 0.3, 0.25};
  const Case cases[] = {
      {OverlayKind::title("Intro", "Part one"), R"({"title":{"_0":"Intro","subtitle":"Part one"}})", "Title",
       false},
      {OverlayKind::callout("Click here"), R"({"callout":{"_0":"Click here"}})", "Callout", false},
      {OverlayKind::keycap({"\u2318", "K"}), R"({"keycap":{"_0":["⌘","K"]}})", "Keyboard", false},
      {OverlayKind::command("git push"), R"({"command":{"_0":"git push"}})", "Command", false},
      {OverlayKind::code("let x = 1", ""), R"({"code":{"_0":"let x = 1","language":""}})", "Code", false},
      {OverlayKind::blur(region, 12.5),
       R"({"blur":{"_0":{"height":0.25,"width":0.3,"x":0.1,"y":0.2},"radius":12.5}})", "Blur", true},
      {OverlayKind::highlight(region), R"({"highlight":{"_0":{"height":0.25,"width":0.3,"x":0.1,"y":0.2}}})",
       "Highlight", true},
      {OverlayKind::arrow({0.2, 0.3}, {0.6, 0.5}),
       R"({"arrow":{"from":{"x":0.2,"y":0.3},"to":{"x":0.6,"y":0.5}}})", "Arrow", false},
      {OverlayKind::box(region), R"({"box":{"_0":{"height":0.25,"width":0.3,"x":0.1,"y":0.2}}})", "Box",
       true},
      {OverlayKind::mask(region), R"({"mask":{"_0":{"height":0.25,"width":0.3,"x":0.1,"y":0.2}}})", "Mask",
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind.displayName(), c.displayName);
    EXPECT_EQ(c.kind.isSourceSpace(), c.isSourceSpace) << c.displayName;
    EXPECT_EQ(encodeJSON(c.kind), c.json);
    const auto back = decodeJSON<OverlayKind>(c.json);
    ASSERT_TRUE(back) << c.json << ": " << back.error().describe();
    EXPECT_EQ(*back, c.kind) << c.json;
  }
}

TEST(OverlayKind, SubtitleMayBeMissingOrNull) {
  for (const char* json : {R"({"title":{"_0":"Hi"}})", R"({"title":{"_0":"Hi","subtitle":null}})"}) {
    const auto kind = decodeJSON<OverlayKind>(json);
    ASSERT_TRUE(kind) << json;
    EXPECT_EQ(*kind, OverlayKind::title("Hi"));
    EXPECT_EQ(encodeJSON(*kind), R"({"title":{"_0":"Hi"}})");
  }
  EXPECT_EQ(decodeJSON<OverlayKind>(R"({"title":{"_0":"Hi","subtitle":""}})"), OverlayKind::title("Hi", ""));
}

TEST(OverlayKind, OnlyKeysNamingACaseCount) {
  EXPECT_EQ(decodeJSON<OverlayKind>(R"({"callout":{"_0":"Hi"},"note":1})"), OverlayKind::callout("Hi"));

  struct Case {
    const char* json;
    const char* described;
  };
  const Case cases[] = {
      {R"({"title":{"_0":"a"},"box":{"_0":{"x":0,"y":0,"width":1,"height":1}}})",
       ": Invalid number of keys found, expected one."},
      {R"({})", ": Invalid number of keys found, expected one."},
      {R"({"Title":{"_0":"a"}})", ": Invalid number of keys found, expected one."},
      {R"("box")", ": Expected to decode Dictionary but found a string instead."},
      {R"({"title":null})", "title: Expected Dictionary value but found null instead."},
      {R"({"title":"Hi"})", "title: Expected to decode Dictionary but found a string instead."},
      {R"({"title":{"subtitle":"b"}})", "title._0: missing"},
      {R"({"title":{"_0":"a","subtitle":3}})",
       "title.subtitle: Expected to decode String but found a number instead."},
      {R"({"code":{"_0":"x"}})", "code.language: missing"},
      {R"({"blur":{"_0":{"x":0,"y":0,"width":1,"height":1}}})", "blur.radius: missing"},
      {R"({"keycap":{"_0":"K"}})", "keycap._0: Expected to decode Array but found a string instead."},
      {R"({"keycap":{"_0":["K",1]}})", "keycap._0.1: Expected to decode String but found a number instead."},
      {R"({"arrow":{"from":{"x":0},"to":{"x":1,"y":1}}})", "arrow.from.y: missing"},
      {R"({"arrow":{"_0":{"x":0,"y":0}}})", "arrow: missing from and to"},
      {R"({"mask":{"_0":{"x":0,"y":0,"width":1}}})", "mask._0.height: missing"},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<OverlayKind>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
  // A wrong count of case keys is a type mismatch, as a wrong type of value would be.
  EXPECT_EQ(decodeJSON<OverlayKind>("{}").error().kind, DecodingError::Kind::typeMismatch);
}

TEST(OverlayKind, HashesTheCaseAndEveryPayloadValue) {
  const std::hash<OverlayKind> hash;
  const NormalizedRect region{0.1, 0.2, 0.3, 0.4};
  EXPECT_NE(hash(OverlayKind::title("Hi")), hash(OverlayKind::title("Hi", "")));
  EXPECT_NE(hash(OverlayKind::box(region)), hash(OverlayKind::mask(region)));
  EXPECT_NE(OverlayKind::box(region), OverlayKind::mask(region));
  EXPECT_EQ(hash(OverlayKind::blur({0.0, 0, 1, 1}, 0.0)), hash(OverlayKind::blur({-0.0, 0, 1, 1}, -0.0)));
  const std::unordered_set<OverlayKind> set{OverlayKind::keycap({"A", "B"}), OverlayKind::keycap({"AB"}),
                                            OverlayKind::keycap({"A", "B"})};
  EXPECT_EQ(set.size(), 2u);
}

TEST(OverlayAnimation, RawValuesNamesAndPickerOrder) {
  struct Case {
    OverlayAnimation animation;
    const char* raw;
    const char* name;
  };
  const Case cases[] = {
      {OverlayAnimation::none, "none", "None"},
      {OverlayAnimation::fade, "fade", "Fade"},
      {OverlayAnimation::slideUp, "slideUp", "Slide Up"},
      {OverlayAnimation::slideDown, "slideDown", "Slide Down"},
      {OverlayAnimation::scale, "scale", "Scale"},
      {OverlayAnimation::typewriter, "typewriter", "Typewriter"},
      {OverlayAnimation::spring, "spring", "Spring"},
  };
  const auto all = allCases<OverlayAnimation>();
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], cases[i].animation);
    EXPECT_EQ(rawValue(cases[i].animation), cases[i].raw);
    EXPECT_EQ(displayName(cases[i].animation), cases[i].name);
    EXPECT_EQ(decodeJSON<OverlayAnimation>(std::string("\"") + cases[i].raw + "\""), cases[i].animation);
  }
  EXPECT_EQ(enumFromRaw<OverlayAnimation>("Fade"), std::nullopt);
  EXPECT_EQ(decodeJSON<OverlayAnimation>(R"("bounce")").error().describe(),
            ": Cannot initialize OverlayAnimation from invalid String value bounce");
}

}  // namespace
}  // namespace vx
