// The recorder's spaces, window filters and picker rules as tables.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Recorder/AreaPickerState.h"
#include "app/Recorder/AspectBarState.h"
#include "app/Recorder/Coordinates.h"
#include "app/Recorder/DisplayPickerState.h"
#include "app/Recorder/PickableWindow.h"
#include "app/Recorder/RectRules.h"
#include "app/Recorder/ScreenInfo.h"
#include "app/Recorder/WindowPickerState.h"
#include "core/Util/ControlCharacters.h"

namespace vx {
namespace recorder_picking_tests {

// A picking loop as the controller runs it: every write lands in the state at once.
struct Picking {
  PickingState state;
  int selectionWrites = 0;
  int hoverWrites = 0;
  std::vector<PickableWindow> windows;

  PickingActions actions() {
    PickingActions a;
    a.setSelection = [this](std::optional<Selection> s) {
      ++selectionWrites;
      state.selection = std::move(s);
    };
    a.setHoveredScreen = [this](std::optional<std::uint32_t> id) {
      ++hoverWrites;
      state.hoveredScreen = id;
    };
    a.setHoveredWindow = [this](std::optional<PickableWindow> w) { state.hoveredWindow = std::move(w); };
    a.setAspectLock = [this](AspectLock lock) { state.aspectLock = lock; };
    a.windowAt = [this](PointF p) -> std::optional<PickableWindow> {
      for (const PickableWindow& w : windows) {
        if (RectRules::contains(w.rect, p)) return w;
      }
      return std::nullopt;
    };
    return a;
  }
};

ScreenInfo screen(std::uint32_t id, RectF cg, double primaryHeight, std::string name = "HDMI-1") {
  return {id, std::move(name), Coordinates::flipped(cg, primaryHeight), cg, 1};
}

TEST(RecorderSpaces, ContainsTakesMinEdgesAndIntersectsNeedsArea) {
  const RectF r{10, 10, 100, 50};
  EXPECT_TRUE(RectRules::contains(r, {10, 10}));
  EXPECT_FALSE(RectRules::contains(r, {110, 30}));
  EXPECT_FALSE(RectRules::contains(r, {50, 60}));
  EXPECT_TRUE(RectRules::contains(r, {109.9, 59.9}));
  EXPECT_FALSE(RectRules::contains(RectF::null(), {0, 0}));
  EXPECT_TRUE(RectRules::intersects(r, {100, 50, 50, 50}));
  EXPECT_FALSE(RectRules::intersects(r, {110, 10, 50, 50}));  // touching edges
  EXPECT_FALSE(RectRules::intersects(r, {20, 20, 0, 10}));    // empty
  EXPECT_TRUE(RectRules::intersects({0, 0, -20, -20}, {-10, -10, 5, 5}));
}

TEST(RecorderSpaces, ScreensFlipAgainstThePrimaryAndADisplayAboveItHasANegativeY) {
  // The primary (output 70) is second in the server's order; 71 sits right above it, 72 to its
  // right at scale 2.
  const DesktopSpace space({{71, "DP-1", {0, 0, 1280, 720}, 1, false},
                            {70, "HDMI-1", {0, 720, 1920, 1080}, 1, true},
                            {72, "DP-2", {1920, 720, 2560, 1440}, 2, false}});
  const auto screens = ScreenInfo::from(space);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].id, 70u);
  EXPECT_EQ(screens[0].cgFrame, (RectF{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[0].frame, (RectF{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[1].id, 71u);
  EXPECT_EQ(screens[1].cgFrame, (RectF{0, -720, 1280, 720}));
  EXPECT_EQ(screens[1].frame, (RectF{0, 1080, 1280, 720}));
  EXPECT_EQ(screens[2].cgFrame, (RectF{1920, 0, 1280, 720}));
  EXPECT_EQ(screens[2].frame, (RectF{1920, 360, 1280, 720}));
  EXPECT_EQ(screens[2].scale, 2);

  // Root pixels to window-list points, about the monitor's corner at its scale, and back.
  EXPECT_EQ(space.listPoint({100, 800}), (PointF{100, 80}));
  EXPECT_EQ(space.listPoint({2920, 1720}), (PointF{2420, 500}));
  EXPECT_EQ(space.listRect({2120, 920, 400, 200}), (RectF{2020, 100, 200, 100}));
  EXPECT_EQ(space.rootPixels({2020, 100, 200, 100}), (RectF{2120, 920, 400, 200}));
  EXPECT_EQ(space.rootPixel({50, -700}), (PointF{50, 20}));
  EXPECT_EQ(space.qtPoint({5, 6}), (PointF{5, 726}));
  EXPECT_EQ(space.primaryHeight(), 1080);
  EXPECT_TRUE(ScreenInfo::from(DesktopSpace()).empty());
}

TEST(RecorderSpaces, OnlyShownNormalWindowsAboveEightyPointsAndVisibleAreOffered) {
  const DesktopSpace space({{1, "screen", {0, 0, 1920, 1080}, 1, true}});
  auto window = [](std::uint32_t id, RectF frame) {
    WindowInfo w;
    w.id = id;
    w.title = "Editor";
    w.frame = frame;
    w.applicationName = "gedit";
    w.processID = 4242;
    w.isOnScreen = true;
    return w;
  };
  std::vector<WindowInfo> list;
  list.push_back(window(1, {0, 0, 81, 81}));   // kept
  list.push_back(window(2, {0, 0, 80, 300}));  // a side of 80
  auto clear = window(3, {0, 0, 300, 300});
  clear.opacity = 0.05;
  list.push_back(clear);
  auto faint = window(4, {10, 20, 300, 300});
  faint.opacity = 0.06;  // kept
  list.push_back(faint);
  auto dock = window(5, {0, 0, 300, 300});
  dock.type = WindowType::dock;
  list.push_back(dock);
  auto hidden = window(6, {0, 0, 300, 300});
  hidden.isOnScreen = false;
  list.push_back(hidden);
  list.push_back(window(7, {0, 0, 300, 300}));  // our own
  auto untitled = window(8, {0, 0, 300, 300});
  untitled.title.reset();
  list.push_back(untitled);
  auto anonymous = window(9, {0, 0, 300, 300});
  anonymous.title.reset();
  anonymous.applicationName.reset();
  anonymous.processID.reset();
  list.push_back(anonymous);
  auto dialog = window(10, {0, 0, 300, 300});
  dialog.type = WindowType::dialog;
  dialog.title = "Save\u202E\x07 as";
  list.push_back(dialog);

  const auto picked = WindowPicking::pickable(list, {7}, space);
  std::vector<std::uint32_t> ids;
  for (const auto& w : picked) ids.push_back(w.id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 4, 8, 9, 10}));
  EXPECT_EQ(picked[1].rect, (RectF{10, 20, 300, 300}));
  EXPECT_EQ(picked[1].pid, 4242);
  EXPECT_EQ(picked[2].title, "gedit");  // no title: the owner's name
  EXPECT_EQ(picked[3].title, "");
  EXPECT_EQ(picked[3].owner, "");
  EXPECT_EQ(picked[3].pid, 0);
  EXPECT_EQ(picked[4].title, "Save as");  // controls and bidi overrides removed
}

TEST(RecorderSpaces, PlainTextDropsControlsAndBidiOverridesButKeepsOtherText) {
  EXPECT_EQ(plainText("a\tb\x7F\xC2\x85"
                      "c"),
            "abc");
  EXPECT_EQ(plainText("x\u202Ay\u2066z\u2069"), "xyz");
  EXPECT_EQ(plainText("Caf\u00E9 \u2014 \u65E5\u672C"), "Caf\u00E9 \u2014 \u65E5\u672C");
}

TEST(DisplayPickerRules, TheHoveredScreenShowsItsCardAndTheOthersTheHint) {
  const ScreenInfo a = screen(1, {0, 0, 1512, 982}, 982, "Built-in");
  const ScreenInfo b = screen(2, {1512, 0, 1920, 1080}, 982);
  Picking picking;
  picking.state.pickMode = PickMode::display;
  const auto actions = picking.actions();
  DisplayPicking::pointerInside(picking.state, a, actions);
  EXPECT_EQ(picking.state.selection, Selection::display(1));
  EXPECT_EQ(DisplayPicking::view(picking.state, a).card,
            (StartCardContent{"display", "Built-in", "1512 × 982"}));
  EXPECT_EQ(DisplayPicking::view(picking.state, b).hint, "Move here to record this display");
  // Moving inside the hovered screen writes nothing again.
  DisplayPicking::pointerInside(picking.state, a, actions);
  EXPECT_EQ(picking.selectionWrites, 1);
  DisplayPicking::pointerInside(picking.state, b, actions);
  EXPECT_EQ(picking.state.selection, Selection::display(2));
  EXPECT_TRUE(DisplayPicking::view(picking.state, b).hovered);
  EXPECT_FALSE(DisplayPicking::view(picking.state, a).hovered);
  EXPECT_EQ(DisplayPicking::sizeText(screen(3, {0, 0, 1512.9, 982.5}, 982)), "1512 × 982");
}

TEST(WindowPickerRules, HoverCutsOutClickPicksAndAWindowAcrossScreensShowsOnBoth) {
  const ScreenInfo left = screen(1, {0, 0, 1000, 800}, 800);
  const ScreenInfo right = screen(2, {1000, 0, 1000, 800}, 800);
  Picking picking;
  picking.state.pickMode = PickMode::window;
  const PickableWindow across{11, "notes.txt — Editor", "Editor", 99, {800, 100, 400, 300}};
  const PickableWindow term{12, "Terminal", "Terminal", 98, {100, 100, 200, 200}};
  picking.windows = {term, across};
  const auto actions = picking.actions();

  EXPECT_EQ(WindowPicking::view(picking.state, left).hint, "Click a window to record it");
  WindowPicking::pointerMoved(left, {150, 150}, actions);
  EXPECT_EQ(picking.state.hoveredWindow, term);
  EXPECT_EQ(WindowPicking::view(picking.state, left).hole, (RectF{100, 100, 200, 200}));
  EXPECT_FALSE(WindowPicking::view(picking.state, left).card);
  // A hovered window that does not reach a screen leaves it dimmed with the hint.
  EXPECT_EQ(WindowPicking::view(picking.state, right).hint, "Click a window to record it");

  WindowPicking::clicked(right, {100, 200}, actions);
  ASSERT_EQ(picking.state.selection, Selection::window(across));
  const auto onLeft = WindowPicking::view(picking.state, left);
  const auto onRight = WindowPicking::view(picking.state, right);
  EXPECT_EQ(onLeft.hole, (RectF{800, 100, 400, 300}));
  EXPECT_EQ(onRight.hole, (RectF{-200, 100, 400, 300}));
  EXPECT_EQ(onLeft.cardCentre, (PointF{1000, 250}));
  EXPECT_EQ(onRight.cardCentre, (PointF{0, 250}));
  EXPECT_EQ(onLeft.card, (StartCardContent{"macwindow", "Editor", "notes.txt — Editor"}));
  // The picked window keeps its highlight while others are hovered.
  WindowPicking::pointerMoved(left, {150, 150}, actions);
  EXPECT_EQ(WindowPicking::view(picking.state, left).hole, (RectF{800, 100, 400, 300}));
  // A click on nothing clears the pick; the highlight follows the pointer again.
  WindowPicking::clicked(left, {500, 700}, actions);
  EXPECT_FALSE(picking.state.selection);
  WindowPicking::pointerLeft(actions);
  EXPECT_FALSE(picking.state.hoveredWindow);
  // A title equal to the owner's name shows no detail.
  EXPECT_EQ(WindowPicking::card(term).detail, std::nullopt);
}

TEST(AreaPickerRules, PressesGrabHandlesWithinTwelveInOrderElseMoveOrCreate) {
  const ScreenInfo s = screen(1, {0, 0, 1512, 982}, 982);
  PickingState state;
  state.selection = Selection::area(1, {100, 100, 200, 100});
  using R = DragKind::Resize;
  EXPECT_EQ(AreaPicking::kind(state, s, {92, 94}).kind,
            (DragKind{R{ResizeHandle::topLeft, {100, 100, 200, 100}}}).kind);
  EXPECT_EQ(std::get<DragKind::Create>(AreaPicking::kind(state, s, {88, 100}).kind).start, (PointF{88, 100}));
  EXPECT_TRUE(std::holds_alternative<DragKind::Move>(AreaPicking::kind(state, s, {150, 150}).kind));
  EXPECT_EQ(std::get<R>(AreaPicking::kind(state, s, {200, 205}).kind).handle, ResizeHandle::bottom);
  // A tiny area: several anchors in reach, the first in order wins.
  state.selection = Selection::area(1, {100, 100, 10, 10});
  EXPECT_EQ(std::get<R>(AreaPicking::kind(state, s, {105, 105}).kind).handle, ResizeHandle::topLeft);
  EXPECT_EQ(std::get<R>(AreaPicking::kind(state, s, {112, 112}).kind).handle, ResizeHandle::right);
  // An area on another screen does not count here.
  state.selection = Selection::area(2, {100, 100, 200, 100});
  EXPECT_TRUE(std::holds_alternative<DragKind::Create>(AreaPicking::kind(state, s, {150, 150}).kind));
}

TEST(AreaPickerRules, GesturesWorkFromTheStartAreaAndSmallAreasAreRemovedAtTheEnd) {
  const ScreenInfo s = screen(1, {0, 0, 1000, 800}, 800);
  Picking picking;
  picking.state.pickMode = PickMode::area;
  const auto actions = picking.actions();
  // Moving against an edge stops flush with it, the size unchanged.
  const DragKind move{DragKind::Move{{100, 100, 300, 200}}};
  AreaPicking::gestureChanged(move, {}, {-500, 900}, picking.state, s, actions);
  EXPECT_EQ(picking.state.selection, Selection::area(1, {0, 600, 300, 200}));
  AreaPicking::gestureChanged(move, {}, {10, 10}, picking.state, s, actions);
  EXPECT_EQ(picking.state.selection, Selection::area(1, {110, 110, 300, 200}));
  // Drawn backwards, standardised; with a lock, its shape.
  AreaPicking::gestureChanged({DragKind::Create{{500, 500}}}, {300, 400}, {-200, -100}, picking.state, s,
                              actions);
  EXPECT_EQ(picking.state.selection, Selection::area(1, {300, 400, 200, 100}));
  picking.state.aspectLock = AspectLock::square;
  AreaPicking::gestureChanged({DragKind::Create{{100, 100}}}, {400, 200}, {300, 100}, picking.state, s,
                              actions);
  const RectF square = picking.state.selection->asArea()->rect;
  EXPECT_DOUBLE_EQ(square.width, square.height);
  // Too small when the gesture ends: removed.
  picking.state.selection = Selection::area(1, {10, 10, 7.9, 300});
  AreaPicking::gestureEnded(picking.state, s, actions);
  EXPECT_FALSE(picking.state.selection);
  picking.state.selection = Selection::area(1, {10, 10, 8, 8});
  AreaPicking::gestureEnded(picking.state, s, actions);
  EXPECT_TRUE(picking.state.selection);
}

TEST(AreaPickerRules, ReadoutCardAndBarPlacement) {
  const ScreenInfo s = screen(1, {0, 0, 1512, 982}, 982);
  PickingState state;
  state.hoveredScreen = 1;
  auto viewOf = [&](RectF area, bool dragging = false) {
    state.selection = Selection::area(1, area);
    return AreaPicking::view(state, s, dragging);
  };
  EXPECT_EQ(viewOf({100, 600, 400, 100}).cardCentre, (PointF{300, 772}));  // 882 > 828
  EXPECT_EQ(viewOf({100, 660, 400, 100}).cardCentre, (PointF{300, 710}));  // 882 is not > 888
  EXPECT_EQ(viewOf({100, 0, 400, 100}).readoutCentre, (PointF{300, 14}));
  EXPECT_EQ(viewOf({100, 200, 400, 100}).readoutCentre, (PointF{300, 184}));
  EXPECT_FALSE(viewOf({100, 200, 20, 200}).card);
  EXPECT_TRUE(viewOf({100, 200, 20, 200}).readoutCentre);
  EXPECT_TRUE(viewOf({100, 200, 32, 32}).card);
  EXPECT_FALSE(viewOf({100, 200, 32, 32}, true).card);
  EXPECT_EQ(viewOf({100, 200, 32, 32}).card->title, "Selected area");
  EXPECT_EQ(viewOf({100, 200, 32, 32}).barCentre, (PointF{756, 928}));

  // The bar follows the area's screen, else the hovered one.
  const ScreenInfo other = screen(2, {1512, 0, 1000, 800}, 982);
  EXPECT_FALSE(AreaPicking::showsBar(state, other));
  state.selection.reset();
  EXPECT_TRUE(AreaPicking::showsBar(state, s));
  EXPECT_EQ(AreaPicking::view(state, other, false).hint, "Drag to select the area to record · Esc to cancel");
  EXPECT_EQ(AreaPicking::hint(AspectLock::widescreen), "Drag to select a 16:9 area · Esc to cancel");
  EXPECT_EQ(AreaPicking::title(AspectLock::widescreen), "16:9 area · YouTube, X, docs");
  EXPECT_EQ(AreaPicking::icon(AspectLock::portrait), "rectangle.portrait");
  EXPECT_EQ(AreaPicking::icon(AspectLock::square), "square");
}

// The recorder bar sits 28 points above the work area's bottom, wherever that is; the aspect bar
// never shares its place.
TEST(AreaPickerRules, TheAspectBarKeepsClearOfTheRecorderBar) {
  const ScreenInfo s = screen(1, {0, 0, 1920, 1080}, 1080);
  const ScreenInfo right = screen(2, {1920, 0, 1280, 1024}, 1080);
  struct Case {
    const char* what;
    std::optional<RectF> bar;
    const ScreenInfo& on;
    double centreY;
  };
  const Case cases[] = {
      {"no bar shown", std::nullopt, s, 1026},
      {"no panel at the bottom: the bar's panel ends 28 above it", RectF{677, 960, 567, 92}, s, 932},
      {"a 48-point panel at the bottom", RectF{677, 912, 567, 92}, s, 884},
      {"a tall work area's bar far above the usual place", RectF{677, 600, 567, 92}, s, 1026},
      {"a bar moved to the top", RectF{677, 0, 567, 92}, s, 1026},
      {"the bar on the other screen", RectF{677, 960, 567, 92}, right, 970},
      {"the bar on this screen, in its points", RectF{2200, 880, 567, 92}, right, 852},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickingState state;
    state.barFrame = c.bar;
    const PointF centre = AreaPicking::aspectBarCentre(state, c.on);
    EXPECT_DOUBLE_EQ(centre.y, c.centreY);
    EXPECT_DOUBLE_EQ(centre.x, c.on.frame.width / 2);
    // The start card below an area keeps above the aspect bar too.
    state.selection = Selection::area(c.on.id, {300, 600, 400, 150});
    const AreaPickerView view = AreaPicking::view(state, c.on, false);
    ASSERT_TRUE(view.cardCentre);
    EXPECT_LE(view.cardCentre->y + AreaPicking::kCardHalfHeight,
              centre.y - AreaPicking::kAspectBarHeight / 2);
    if (!c.bar) continue;
    // Neither covers the other.
    const RectF bar{c.bar->x - c.on.cgFrame.x, c.bar->y - c.on.cgFrame.y, c.bar->width, c.bar->height};
    const double top = centre.y - AreaPicking::kAspectBarHeight / 2;
    const double bottom = centre.y + AreaPicking::kAspectBarHeight / 2;
    EXPECT_TRUE(bottom <= bar.minY() || top >= bar.maxY() || bar.minX() >= c.on.frame.width ||
                bar.maxX() <= 0);
  }
}

TEST(AspectBarRules, ChipsFillScreenAndTheReadoutInDevicePixels) {
  const auto chips = AspectBarRules::chips(AspectLock::vertical);
  ASSERT_EQ(chips.size(), 6u);
  EXPECT_EQ(chips[2], (AspectChip{AspectLock::vertical, "9:16", 3, "Reels, Shorts, TikTok", true}));
  EXPECT_EQ(chips[5].label, "4:3");
  EXPECT_FALSE(chips[0].selected);

  const ScreenInfo s = screen(4, {0, 0, 1512, 982}, 982);
  EXPECT_EQ(AspectBarRules::fillScreen(s, AspectLock::free), Selection::area(4, {0, 0, 1512, 982}));
  const RectF tall = AspectBarRules::fillScreen(s, AspectLock::vertical).asArea()->rect;
  EXPECT_DOUBLE_EQ(tall.height, 982);
  EXPECT_DOUBLE_EQ(tall.width, 552.375);
  EXPECT_DOUBLE_EQ(tall.midX(), 756);

  EXPECT_EQ(SizeReadoutRules::text({10, 10, 100.6, 50}, AspectLock::free, 2),
            (SizeReadoutText{"200 × 100", std::nullopt}));
  EXPECT_EQ(SizeReadoutRules::text({0, 0, 300, 300}, AspectLock::square, 1).ratio, "1:1");
}

}  // namespace recorder_picking_tests
}  // namespace vx
