#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Project/ZoomEvent.h"
#include "core/Util/JSONCoding.h"

namespace vx::ZoomEventTests {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const UUID kID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

ZoomEvent event(double start, double duration, double rampIn, double rampOut, Easing easing) {
  return ZoomEvent(kID, start, duration, rampIn, rampOut, UnitPoint2::center(), 2, easing, 0.6, false, false,
                   ZoomStyle::camera, ZoomEvent::defaultLoupeSize, std::nullopt);
}

TEST(ZoomEvent, EnvelopeRisesHoldsAndFalls) {
  struct Case {
    Easing easing;
    double at;
    double expected;
  };
  // Start 2 s, 3 s long, ramps 0.65 s in and 0.55 s out; both ends are open.
  const Case cases[] = {
      {Easing::linear, 2.0, 0},
      {Easing::linear, 2.1625, 0.25},
      {Easing::linear, 2.325, 0.5},
      {Easing::linear, 2.65, 1},
      {Easing::linear, 3.5, 1},
      {Easing::linear, 4.45, 1},
      {Easing::linear, 4.5875, 0.75},
      {Easing::linear, 4.725, 0.5},
      {Easing::linear, 4.8625, 0.25},
      {Easing::linear, 5.0, 0},
      {Easing::linear, 1.0, 0},
      {Easing::linear, 6.0, 0},
      {Easing::linear, kNaN, 0},
      {Easing::smooth, 2.1625, 0.0625},
      {Easing::smooth, 2.4875, 0.9375},
      // The ramp out is the curve turned upside down: easeOut falls fast first, as it rose.
      {Easing::easeOut, 2.1625, 0.578125},
      {Easing::easeOut, 4.5875, 0.421875},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(event(2, 3, 0.65, 0.55, c.easing).envelope(c.at), c.expected, 1e-12)
        << rawValue(c.easing) << " at " << c.at;
  }
}

TEST(ZoomEvent, EnvelopeOfOverlappingAndEmptyRamps) {
  // The ramp out begins only where the ramp in ends, and the event ends before it finishes.
  const ZoomEvent overlapping = event(0, 1, 0.8, 0.8, Easing::linear);
  const struct {
    double at, expected;
  } cases[] = {{0.4, 0.5}, {0.8, 1}, {0.9, 0.875}, {0.99, 0.7625}, {1.0, 0}};
  for (const auto& c : cases) EXPECT_NEAR(overlapping.envelope(c.at), c.expected, 1e-12) << c.at;

  for (const ZoomEvent& e : {event(1, 2, 0, 0, Easing::smooth), event(1, 2, -1, -0.5, Easing::easeIn)}) {
    EXPECT_EQ(e.envelope(1), 0);
    for (double at : {1.000001, 1.5, 2.0, 2.999999}) EXPECT_EQ(e.envelope(at), 1) << at;
    EXPECT_EQ(e.envelope(3), 0);
  }
}

TEST(ZoomEvent, EnvelopePassesOvershootOn) {
  const ZoomEvent anticipate = event(0, 3, 1, 1, Easing::anticipate);
  EXPECT_LT(anticipate.envelope(0.25), 0);
  EXPECT_GT(anticipate.envelope(0.75), 1);
  EXPECT_GT(event(0, 3, 1, 1, Easing::spring).envelope(0.1), 1);
}

TEST(ZoomEvent, InitialiserBringsValuesIntoRange) {
  struct Case {
    double duration, scale, motionBlur, loupeSize;
    UnitPoint2 center;
    double storedDuration, storedScale, storedBlur, storedLoupe;
    UnitPoint2 storedCenter;
  };
  const Case cases[] = {
      {0.05, 0.5, 3, 0.9, {-0.2, 1.4}, 0.2, 1, 1, 0.4, {0, 1}},
      {4, 2.5, -1, 0.01, {0.3, 0.7}, 4, 2.5, 0, 0.06, {0.3, 0.7}},
      {0.2, 1, 0, 0.06, {0, 0}, 0.2, 1, 0, 0.06, {0, 0}},
      {kNaN, kNaN, kNaN, kNaN, {0.5, 0.5}, 0.2, 1, 0, 0.06, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    const ZoomEvent e(kID, -1, c.duration, -0.3, 9, c.center, c.scale, Easing::spring, c.motionBlur, true,
                      true, ZoomStyle::loupe, c.loupeSize, "keep");
    EXPECT_EQ(e.duration, c.storedDuration) << c.duration;
    EXPECT_EQ(e.scale, c.storedScale) << c.scale;
    EXPECT_EQ(e.motionBlur, c.storedBlur) << c.motionBlur;
    EXPECT_EQ(e.loupeSize, c.storedLoupe) << c.loupeSize;
    EXPECT_EQ(e.center, c.storedCenter);
    // Unlimited fields are stored as given.
    EXPECT_EQ(e.start, -1);
    EXPECT_EQ(e.rampIn, -0.3);
    EXPECT_EQ(e.rampOut, 9);
    EXPECT_EQ(e.note, "keep");
  }
  // Assigning stores the value unchanged.
  ZoomEvent e = event(0, 1, 0, 0, Easing::linear);
  e.scale = 0.5;
  EXPECT_EQ(e.scale, 0.5);
}

TEST(ZoomEvent, DerivedValues) {
  ZoomEvent e = event(2, 3, 0.65, 0.55, Easing::linear);
  EXPECT_EQ(e.range(), (TimeRange{2, 3}));
  EXPECT_EQ(e.end(), 5);
  EXPECT_FALSE(e.isLoupe());
  EXPECT_EQ(e.visibleFraction(), 0.5);
  e.duration = -1;  // as assigned, past the initialiser's floor
  e.scale = 0;
  e.style = ZoomStyle::loupe;
  EXPECT_EQ(e.range(), (TimeRange{2, 0}));
  EXPECT_EQ(e.end(), 1);
  EXPECT_TRUE(e.isLoupe());
  EXPECT_EQ(e.visibleFraction(), 1);
}

TEST(ZoomEvent, KindIsDerivedFromStyleAutomaticAndFollowing) {
  struct Case {
    ZoomStyle style;
    bool isAutomatic, followsCursor;
    ZoomKind kind;
  };
  const Case cases[] = {
      {ZoomStyle::loupe, true, false, ZoomKind::loupe},
      {ZoomStyle::loupe, false, false, ZoomKind::loupe},
      {ZoomStyle::camera, true, true, ZoomKind::automatic},
      {ZoomStyle::camera, false, true, ZoomKind::follow},
      {ZoomStyle::camera, false, false, ZoomKind::manual},
  };
  for (const Case& c : cases) {
    ZoomEvent e = event(0, 1, 0, 0, Easing::linear);
    e.style = c.style;
    e.isAutomatic = c.isAutomatic;
    e.followsCursor = c.followsCursor;
    EXPECT_EQ(e.kind(), c.kind) << rawValue(c.kind);
  }
}

TEST(ZoomEvent, SettingTheKind) {
  ZoomEvent automatic = event(0, 1, 0, 0, Easing::linear);
  automatic.isAutomatic = true;
  automatic.scale = 1.6;

  ZoomEvent loupe = automatic;
  loupe.setKind(ZoomKind::loupe);
  EXPECT_EQ(loupe.style, ZoomStyle::loupe);
  EXPECT_TRUE(loupe.followsCursor);
  EXPECT_FALSE(loupe.isAutomatic);
  EXPECT_EQ(loupe.scale, 2.2);

  ZoomEvent manual = loupe;
  manual.setKind(ZoomKind::manual);
  EXPECT_EQ(manual.style, ZoomStyle::camera);
  EXPECT_FALSE(manual.followsCursor);
  EXPECT_EQ(manual.scale, 2.2);
  EXPECT_EQ(manual.kind(), ZoomKind::manual);

  ZoomEvent follow = automatic;
  follow.setKind(ZoomKind::follow);
  EXPECT_EQ(follow.style, ZoomStyle::camera);
  EXPECT_TRUE(follow.followsCursor);
  EXPECT_FALSE(follow.isAutomatic);
  EXPECT_EQ(follow.scale, 1.6);

  ZoomEvent big = manual;
  big.scale = 1.8;
  big.setKind(ZoomKind::loupe);
  EXPECT_EQ(big.scale, 1.8);

  // An event cannot be made automatic through its kind.
  ZoomEvent unchanged = manual;
  unchanged.setKind(ZoomKind::automatic);
  EXPECT_EQ(unchanged, manual);
  ZoomEvent stillAutomatic = automatic;
  stillAutomatic.setKind(ZoomKind::automatic);
  EXPECT_EQ(stillAutomatic, automatic);
}

TEST(ZoomKind, TableAndPickerOrder) {
  struct Row {
    ZoomKind kind;
    std::string_view raw, name, symbol;
  };
  const Row rows[] = {
      {ZoomKind::automatic, "auto", "Auto", "wand.and.stars"},
      {ZoomKind::manual, "manual", "Manual", "plus.magnifyingglass"},
      {ZoomKind::follow, "follow", "Follow", "cursorarrow.motionlines"},
      {ZoomKind::loupe, "loupe", "Glass Loupe", "magnifyingglass.circle"},
  };
  const auto all = allCases<ZoomKind>();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], rows[i].kind);
    EXPECT_EQ(rawValue(rows[i].kind), rows[i].raw);
    EXPECT_EQ(id(rows[i].kind), rows[i].raw);
    EXPECT_EQ(displayName(rows[i].kind), rows[i].name);
    EXPECT_EQ(symbol(rows[i].kind), rows[i].symbol);
    EXPECT_EQ(enumFromRaw<ZoomKind>(rows[i].raw), rows[i].kind);
  }
  EXPECT_EQ(summary(ZoomKind::automatic), "Made from your clicks. Re-running Auto Polish replaces it.");
  EXPECT_EQ(summary(ZoomKind::manual), "Zooms to one spot and holds there.");
  EXPECT_EQ(summary(ZoomKind::follow), "Zooms in and re-aims to keep the pointer in view.");
  EXPECT_EQ(
      summary(ZoomKind::loupe),
      "A glass lens that follows the cursor and magnifies what's under it. The rest of the screen stays "
      "still.");
  EXPECT_EQ(pickableZoomKinds, (std::array{ZoomKind::manual, ZoomKind::follow, ZoomKind::loupe}));
  EXPECT_EQ(enumFromRaw<ZoomKind>("automatic"), std::nullopt);
  EXPECT_EQ(enumFromRaw<ZoomKind>("Auto"), std::nullopt);

  EXPECT_EQ(allCases<ZoomStyle>(), (std::array{ZoomStyle::camera, ZoomStyle::loupe}));
  EXPECT_EQ(rawValue(ZoomStyle::camera), "camera");
  EXPECT_EQ(rawValue(ZoomStyle::loupe), "loupe");
  EXPECT_EQ(enumFromRaw<ZoomStyle>("lens"), std::nullopt);
}

TEST(ZoomEventJSON, RoundTripWritesEveryKeyAndTheNoteOnlyWhenPresent) {
  ZoomEvent e(kID, 2.5, 3, 0.5, 0.25, {0.25, 0.75}, 2, Easing::easeOut, 0.4, true, true, ZoomStyle::loupe,
              0.2, "Click Save");
  const auto text = encodeJSON(e);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      R"({"center":{"x":0.25,"y":0.75},"duration":3,"easing":"easeOut","followsCursor":true,)"
      R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isAutomatic":true,"loupeSize":0.2,"motionBlur":0.4,)"
      R"("note":"Click Save","rampIn":0.5,"rampOut":0.25,"scale":2,"start":2.5,"style":"loupe"})");
  const auto back = decodeJSON<ZoomEvent>(*text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, e);
  EXPECT_EQ(std::hash<ZoomEvent>{}(*back), std::hash<ZoomEvent>{}(e));

  e.note.reset();
  const auto withoutNote = encodeJSON(e);
  ASSERT_TRUE(withoutNote);
  EXPECT_EQ(withoutNote->find("note"), std::string::npos);
  EXPECT_NE(withoutNote->find("\"start\":2.5"), std::string::npos);
}

TEST(ZoomEventJSON, MissingAndNullKeysTakeTheDefaultsAndAFreshID) {
  const std::string nulls =
      R"({"id":null,"start":null,"duration":null,"rampIn":null,"rampOut":null,"center":null,"scale":null,)"
      R"("easing":null,"motionBlur":null,"isAutomatic":null,"followsCursor":null,"style":null,"loupeSize":null,)"
      R"("note":null,"kind":"loupe","extra":[1]})";
  for (const std::string& text : {std::string("{}"), nulls}) {
    const auto e = decodeJSON<ZoomEvent>(text);
    ASSERT_TRUE(e) << e.error().describe();
    EXPECT_EQ(e->start, 0);
    EXPECT_EQ(e->duration, 1);
    EXPECT_EQ(e->rampIn, 0.65);
    EXPECT_EQ(e->rampOut, 0.55);
    EXPECT_EQ(e->center, (UnitPoint2{0.5, 0.5}));
    EXPECT_EQ(e->scale, 1.6);
    EXPECT_EQ(e->easing, Easing::smooth);
    EXPECT_EQ(e->motionBlur, 0.6);
    EXPECT_FALSE(e->isAutomatic);
    EXPECT_FALSE(e->followsCursor);
    EXPECT_EQ(e->style, ZoomStyle::camera);  // the stored "kind" is not read
    EXPECT_EQ(e->loupeSize, 0.17);
    EXPECT_FALSE(e->note);
    EXPECT_NE(e->id, UUID{});
    EXPECT_NE(e->id, decodeJSON<ZoomEvent>(text)->id);
  }
}

TEST(ZoomEventJSON, ReadingAppliesTheRanges) {
  const auto e = decodeJSON<ZoomEvent>(
      R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","duration":0.1,"scale":0.8,"center":{"x":-1,"y":2},)"
      R"("motionBlur":1.5,"loupeSize":0.5,"rampIn":-2,"rampOut":7})");
  ASSERT_TRUE(e) << e.error().describe();
  EXPECT_EQ(e->id, kID);
  EXPECT_EQ(e->duration, 0.2);
  EXPECT_EQ(e->scale, 1);
  EXPECT_EQ(e->center, (UnitPoint2{0, 1}));
  EXPECT_EQ(e->motionBlur, 1);
  EXPECT_EQ(e->loupeSize, 0.4);
  EXPECT_EQ(e->rampIn, -2);
  EXPECT_EQ(e->rampOut, 7);
}

TEST(ZoomEventJSON, BadValuesFailTheEventAndItsList) {
  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"({"duration":"long"})", "duration: Expected to decode Double but found a string instead."},
      {R"({"id":"not-a-uuid"})", "id: Attempted to decode UUID from invalid UUID string."},
      {R"({"id":7})", "id: Expected to decode String but found a number instead."},
      {R"({"easing":"bounce"})", "easing: Cannot initialize Easing from invalid String value bounce"},
      {R"({"style":"lens"})", "style: Cannot initialize ZoomStyle from invalid String value lens"},
      {R"({"center":{"x":0.5}})", "center.y: missing"},
      {R"({"center":[0.5,0.5]})", "center: Expected to decode Dictionary but found an array instead."},
      {R"({"isAutomatic":1})", "isAutomatic: Expected to decode Bool but found a number instead."},
      {R"({"note":false})", "note: Expected to decode String but found bool instead."},
      {R"({"scale":"big","style":"lens"})", "scale: Expected to decode Double but found a string instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<ZoomEvent>(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().describe(), c.described) << c.text;
  }
  const auto list = decodeJSON<std::vector<ZoomEvent>>(R"([{},{"start":1},{"loupeSize":"small"}])");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().describe(), "2.loupeSize: Expected to decode Double but found a string instead.");
}

}  // namespace
}  // namespace vx::ZoomEventTests
