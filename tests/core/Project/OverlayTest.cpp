#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/Overlay.h"

namespace vx::OverlayTests {
namespace {

const UUID kID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

Overlay makeOverlay(double start, double duration, OverlayAnimation in, OverlayAnimation out,
                    double animationDuration) {
  return Overlay(kID, OverlayKind::callout("Hello"), start, duration, {0.5, 0.2}, 0.05, RGBAColor::white(),
                 std::nullopt, in, out, animationDuration, false);
}

struct TimedValue {
  double at;
  double expected;
};

void expectOpacities(const Overlay& o, std::initializer_list<TimedValue> values) {
  for (const TimedValue& v : values) EXPECT_NEAR(o.opacity(v.at), v.expected, 1e-9) << "at " << v.at;
}

TEST(Overlay, OpacityFadesInAndOutWithinTheRange) {
  const auto fade = OverlayAnimation::fade;
  expectOpacities(makeOverlay(2, 5, fade, fade, 0.35), {{1.99, 0},
                                                        {2, 0},
                                                        {2.175, 0.875},
                                                        {2.35, 1},
                                                        {4.5, 1},
                                                        {6.65, 1},
                                                        {6.825, 0.875},

                                                        {7, 0},
                                                        {NAN, 0}});
  // The phases take at most half the overlay each: 0.2 s here.
  expectOpacities(makeOverlay(2, 0.4, fade, fade, 0.35), {{2.1, 0.875}, {2.2, 1}, {2.3, 0.875}});
  // An entrance of `none` shows at once; the exit still fades.
  expectOpacities(makeOverlay(2, 5, OverlayAnimation::none, fade, 0.35), {{2, 1}, {6.825, 0.875}});
  expectOpacities(makeOverlay(2, 5, OverlayAnimation::slideUp, OverlayAnimation::none, 0.35),
                  {{2.175, 0.875}, {6.99, 1}});
  // No animation time disables both phases.
  expectOpacities(makeOverlay(2, 5, fade, fade, 0), {{2, 1}, {6.999, 1}, {7, 0}});
}

TEST(Overlay, RevealTypesOverTheWholeAnimationDuration) {
  const auto typewriter = OverlayAnimation::typewriter;
  const Overlay o = makeOverlay(10, 5, typewriter, OverlayAnimation::fade, 2);
  for (const TimedValue& v :
       {TimedValue{9.9, 0}, {10, 0}, {11, 0.5}, {12, 1}, {14.99, 1}, {15, 0}, {NAN, 0}}) {
    EXPECT_NEAR(o.reveal(v.at), v.expected, 1e-9) << "at " << v.at;
  }
  // Shorter than its typing: the text is never fully out.
  EXPECT_NEAR(makeOverlay(10, 1, typewriter, typewriter, 2).reveal(10.99), 0.495, 1e-9);
  // An animation of 0 types within a hundredth of a second.
  EXPECT_NEAR(makeOverlay(10, 1, typewriter, typewriter, 0).reveal(10.005), 0.5, 1e-9);
  EXPECT_EQ(makeOverlay(10, 1, typewriter, typewriter, 0).reveal(10.5), 1);
  // Any other entrance shows the whole text at every time.
  const Overlay faded = makeOverlay(10, 5, OverlayAnimation::fade, typewriter, 2);
  for (double at : {0.0, 10.0, 11.0, 100.0}) EXPECT_EQ(faded.reveal(at), 1);
}

TEST(Overlay, AStoredNegativeDurationNeverShows) {
  Overlay typed = makeOverlay(2, 1, OverlayAnimation::typewriter, OverlayAnimation::fade, 0.3);
  typed.duration = -1;
  Overlay faded = makeOverlay(2, 1, OverlayAnimation::fade, OverlayAnimation::fade, 0.3);
  faded.duration = -1;
  EXPECT_EQ(typed.range(), (TimeRange{2, 0}));
  for (double at : {1.5, 2.0, 2.5}) {
    EXPECT_EQ(typed.opacity(at), 0);
    EXPECT_EQ(typed.reveal(at), 0);
    EXPECT_EQ(faded.opacity(at), 0);
    EXPECT_EQ(faded.reveal(at), 1);
  }
}

TEST(Overlay, InitialiserFloorsTheDurationButReadingKeepsIt) {
  for (const TimedValue& v : {TimedValue{0.05, 0.1}, {-3, 0.1}, {NAN, 0.1}, {0.1, 0.1}, {2.5, 2.5}}) {
    EXPECT_EQ(makeOverlay(0, v.at, OverlayAnimation::none, OverlayAnimation::none, 0).duration, v.expected);
  }
  Overlay o = makeOverlay(0, 1, OverlayAnimation::none, OverlayAnimation::none, 0);
  for (double stored : {0.05, 0.0, -2.0}) {
    o.duration = stored;
    const auto back = decodeJSON<Overlay>(*encodeJSON(o));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->duration, stored);
  }
}

constexpr const char* kFullOverlay =
    R"({"animationDuration":0.35,"animationIn":"typewriter","animationOut":"fade",)"
    R"("backgroundColor":{"a":0.5,"b":0,"g":0,"r":0},"color":{"a":1,"b":1,"g":1,"r":1},)"
    R"("duration":3,"fontSize":0.05,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
    R"("isAutomatic":true,"kind":{"keycap":{"_0":["⌘","S"]}},"position":{"x":0.5,"y":0.8},"start":12.5})";

TEST(Overlay, JSONWritesEveryKeyAndReadsItBack) {
  const Overlay o(kID, OverlayKind::keycap({"⌘", "S"}), 12.5, 3, {0.5, 0.8}, 0.05, RGBAColor::white(),
                  RGBAColor{0, 0, 0, 0.5}, OverlayAnimation::typewriter, OverlayAnimation::fade, 0.35, true);
  EXPECT_EQ(encodeJSON(o), kFullOverlay);
  EXPECT_EQ(decodeJSON<Overlay>(kFullOverlay), o);

  // No plate: the key is left out, and a missing or null key reads as no plate.
  Overlay plain = o;
  plain.backgroundColor.reset();
  const std::string written = *encodeJSON(plain);
  EXPECT_EQ(written.find("backgroundColor"), std::string::npos);
  EXPECT_EQ(decodeJSON<Overlay>(written), plain);
  nlohmann::json nullPlate = nlohmann::json::parse(kFullOverlay);
  nullPlate["backgroundColor"] = nullptr;
  EXPECT_EQ(decodeJSON<Overlay>(nullPlate.dump()), plain);
}

TEST(Overlay, JSONReadFailures) {
  // The full overlay with one key replaced (or, given no value, removed).
  const auto with = [](const char* key, std::optional<std::string_view> value) {
    nlohmann::json json = nlohmann::json::parse(kFullOverlay);
    if (value) {
      json[key] = nlohmann::json::parse(*value);
    } else {
      json.erase(key);
    }
    return json.dump();
  };
  struct Case {
    std::string json;
    std::string described;
  };
  std::vector<Case> cases = {
      {with("kind", R"({"callout":{"_0":"a"},"box":{"_0":{"x":0,"y":0,"width":1,"height":1}}})"),
       "kind: Invalid number of keys found, expected one."},
      {with("kind", R"({"code":{"_0":"a"}})"), "kind.code.language: missing"},
      {with("animationIn", R"("bounce")"),
       "animationIn: Cannot initialize OverlayAnimation from invalid String value bounce"},
      {with("start", R"("2")"), "start: Expected to decode Double but found a string instead."},
      {with("isAutomatic", "0"), "isAutomatic: Expected to decode Bool but found a number instead."},
      {with("id", R"("overlay-1")"), "id: Attempted to decode UUID from invalid UUID string."},
      {with("backgroundColor", R"({"r":1})"), "backgroundColor: missing g, b and a"},
      {with("position", "null"), "position: Expected Dictionary value but found null instead."},
  };
  // Every key but the plate is required.
  for (const char* key : {"id", "kind", "start", "duration", "position", "fontSize", "color", "animationIn",
                          "animationOut", "animationDuration", "isAutomatic"}) {
    cases.push_back({with(key, std::nullopt), std::string(key) + ": missing"});
  }
  for (const Case& c : cases) {
    const auto result = decodeJSON<Overlay>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
  // Unknown keys are ignored; a failure in a list names the overlay's place.
  EXPECT_TRUE(decodeJSON<Overlay>(with("zIndex", "3")));
  const auto list =
      decodeJSON<std::vector<Overlay>>("[" + std::string(kFullOverlay) + "," + with("start", "null") + "]");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().describe(), "1.start: Expected Double value but found null instead.");
}

TEST(Overlay, EqualOverlaysHashAlike) {
  const std::hash<Overlay> hash;
  const Overlay a = makeOverlay(1, 2, OverlayAnimation::fade, OverlayAnimation::fade, 0.3);
  Overlay b = a;
  EXPECT_EQ(hash(a), hash(b));
  b.backgroundColor = RGBAColor{0, 0, 0, 0};
  EXPECT_NE(a, b);
  EXPECT_NE(hash(a), hash(b));
  const std::unordered_set<Overlay> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx::OverlayTests
