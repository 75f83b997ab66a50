// The document's item commands as tables on one document: which item they touch, that a user's
// edit takes an item out of the automatic passes' hands (or leaves a scanner's region its mark),
// the order the zooms keep, and that a missing id changes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Project/ItemEdits.h"

namespace vx {
namespace {

using ItemEdits::Ownership;

ZoomEvent zoom(double start, bool automatic, ZoomStyle style = ZoomStyle::camera) {
  ZoomEvent z;
  z.id = UUID::random();
  z.start = start;
  z.duration = 2;
  z.scale = 2;
  z.style = style;
  z.isAutomatic = automatic;
  return z;
}

Overlay overlay(double start, bool automatic) {
  Overlay o;
  o.id = UUID::random();
  o.kind = OverlayKind::title("Hello");
  o.start = start;
  o.duration = 2;
  o.isAutomatic = automatic;
  return o;
}

DemoProject document() {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 30);
  p.zoomEvents = {zoom(2, true), zoom(8, true), zoom(14, true, ZoomStyle::loupe)};
  p.overlays = {overlay(1, true), overlay(6, true)};
  p.captions.cues.mutate() = {
      CaptionCue(UUID::random(), 1, 2, "Hello there", {{"Hello", 1, 1.5}, {"there", 1.5, 3}})};
  return p;
}

TEST(ItemEdits, EachCommandChangesItsItemAndMakesItTheUsers) {
  struct Case {
    std::string name;
    std::function<bool(DemoProject&)> command;
    std::function<void(const DemoProject& before, const DemoProject& after)> check;
  };
  const DemoProject base = document();
  const UUID first = base.zoomEvents[0].id, loupe = base.zoomEvents[2].id;
  const UUID text = base.overlays[0].id, region = base.overlays[1].id;
  const UUID caption = base.captions.cues[0].id;
  const std::vector<Case> cases = {
      {"a zoom moved past another is re-sorted",
       [&](DemoProject& p) { return ItemEdits::moveZoom(p, first, 10); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.zoomEvents[1].id, first);
         EXPECT_EQ(p.zoomEvents[1].start, 10);
         EXPECT_FALSE(p.zoomEvents[1].isAutomatic);
         EXPECT_TRUE(p.zoomEvents[0].isAutomatic);
       }},
      {"a resized zoom keeps its floor",
       [&](DemoProject& p) { return ItemEdits::resizeZoom(p, first, 1, 0.1); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.zoomEvents[0].start, 1);
         EXPECT_EQ(p.zoomEvents[0].duration, 0.3);
         EXPECT_FALSE(p.zoomEvents[0].isAutomatic);
       }},
      {"a camera zoom's centre stays inside the frame",
       [&](DemoProject& p) { return ItemEdits::editZoom(p, first, [](ZoomEvent& z) {
                               z.center = {0, 1};
                             }); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.zoomEvents[0].center, (UnitPoint2{0.25, 0.75}));
         EXPECT_FALSE(p.zoomEvents[0].isAutomatic);
       }},
      {"a loupe's centre is its own",
       [&](DemoProject& p) {
         return ItemEdits::editZoom(p, loupe, [](ZoomEvent& z) { z.center = {0.02, 0.98}; });
       },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.zoomEvents[2].center, (UnitPoint2{0.02, 0.98}));
         EXPECT_FALSE(p.zoomEvents[2].isAutomatic);
       }},
      {"a text moved by the user is the user's",
       [&](DemoProject& p) { return ItemEdits::moveOverlay(p, text, 4, Ownership::takeOver); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.overlays[0].start, 4);
         EXPECT_FALSE(p.overlays[0].isAutomatic);
         EXPECT_TRUE(p.overlays[1].isAutomatic);
       }},
      {"a scanner's region moved keeps its mark",
       [&](DemoProject& p) { return ItemEdits::resizeOverlay(p, region, 5, 3, Ownership::keep); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.overlays[1].start, 5);
         EXPECT_EQ(p.overlays[1].duration, 3);
         EXPECT_TRUE(p.overlays[1].isAutomatic);
       }},
      {"a text's field",
       [&](DemoProject& p) {
         return ItemEdits::editOverlay(
             p, text, [](Overlay& o) { o.position.x = 0.3; }, Ownership::takeOver);
       },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.overlays[0].position.x, 0.3);
         EXPECT_FALSE(p.overlays[0].isAutomatic);
       }},
      {"a caption moves with its words",
       [&](DemoProject& p) { return ItemEdits::moveCaption(p, caption, 3); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.captions.cues[0].start, 3);
         EXPECT_EQ(p.captions.cues[0].words[0].start, 3);
       }},
      {"a caption resized", [&](DemoProject& p) { return ItemEdits::resizeCaption(p, caption, 0.5, 4); },
       [&](const DemoProject&, const DemoProject& p) {
         EXPECT_EQ(p.captions.cues[0].start, 0.5);
         EXPECT_EQ(p.captions.cues[0].duration, 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoProject p = base;
    EXPECT_TRUE(c.command(p));
    c.check(base, p);
  }
}

TEST(ItemEdits, ListsGivenWholeTakeTheEditsMeaning) {
  const DemoProject before = document();
  DemoProject after = before;
  after.zoomEvents[0].start = 20;                                        // moved past the others
  after.zoomEvents[1].isAutomatic = false;                               // only its mark: as given
  after.zoomEvents[2].center = {0.02, 0.98};                             // a loupe's centre is its own
  after.overlays[0].position.x = 0.3;                                    // a text: the user's
  after.overlays[1].kind = OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 12);  // a privacy region
  DemoProject regions = after;
  ItemEdits::adoptReplacedItems(before, after);
  EXPECT_EQ(after.zoomEvents.back().id, before.zoomEvents[0].id) << "in time order";
  EXPECT_FALSE(after.zoomEvents.back().isAutomatic);
  EXPECT_FALSE(after.zoomEvents[0].isAutomatic);
  EXPECT_FALSE(after.zoomEvents[1].isAutomatic);
  EXPECT_EQ(after.zoomEvents[1].center, (UnitPoint2{0.02, 0.98}));
  EXPECT_FALSE(after.overlays[0].isAutomatic);
  EXPECT_TRUE(after.overlays[1].isAutomatic) << "a region keeps its mark";
  EXPECT_EQ(ItemEdits::ownershipOf(regions.overlays[1]), Ownership::keep);
  EXPECT_EQ(ItemEdits::ownershipOf(regions.overlays[0]), Ownership::takeOver);

  DemoProject unchanged = before;
  ItemEdits::adoptReplacedItems(before, unchanged);
  EXPECT_EQ(unchanged, before);
}

TEST(ItemEdits, AMissingItemChangesNothing) {
  const DemoProject base = document();
  const UUID nobody = UUID::random();
  const std::vector<std::function<bool(DemoProject&)>> commands = {
      [&](DemoProject& p) { return ItemEdits::moveZoom(p, nobody, 1); },
      [&](DemoProject& p) { return ItemEdits::resizeZoom(p, nobody, 1, 2); },
      [&](DemoProject& p) { return ItemEdits::editZoom(p, nobody, [](ZoomEvent& z) { z.scale = 3; }); },
      [&](DemoProject& p) { return ItemEdits::moveOverlay(p, nobody, 1, Ownership::takeOver); },
      [&](DemoProject& p) { return ItemEdits::resizeOverlay(p, nobody, 1, 2, Ownership::takeOver); },
      [&](DemoProject& p) {
        return ItemEdits::editOverlay(
            p, nobody, [](Overlay& o) { o.start = 9; }, Ownership::takeOver);
      },
      [&](DemoProject& p) { return ItemEdits::moveCaption(p, nobody, 1); },
      [&](DemoProject& p) { return ItemEdits::resizeCaption(p, nobody, 1, 2); },
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    DemoProject p = base;
    EXPECT_FALSE(commands[i](p)) << i;
    EXPECT_EQ(p, base) << i;
  }
}

TEST(ItemEdits, TheCentreRuleClampsACameraZoomAndLeavesALoupe) {
  struct Case {
    ZoomStyle style;
    double scale;
    UnitPoint2 centre;
    UnitPoint2 expected;
  };
  const std::vector<Case> cases = {
      {ZoomStyle::camera, 2, {0, 1}, {0.25, 0.75}},
      {ZoomStyle::camera, 3, {0.9, 0.1}, {5.0 / 6, 1.0 / 6}},
      {ZoomStyle::camera, 1, {0.1, 0.9}, {0.5, 0.5}},
      {ZoomStyle::camera, 1.6, {0.5, 0.4}, {0.5, 0.4}},
      {ZoomStyle::loupe, 3, {0.02, 0.98}, {0.02, 0.98}},
  };
  for (const auto& c : cases) {
    ZoomEvent z;
    z.style = c.style;
    z.scale = c.scale;
    z.center = c.centre;
    ItemEdits::applyCentreRule(z);
    EXPECT_NEAR(z.center.x, c.expected.x, 1e-12) << c.scale;
    EXPECT_NEAR(z.center.y, c.expected.y, 1e-12) << c.scale;
  }
}

}  // namespace
}  // namespace vx
