// The canvas overlay's rules as tables: whether there is something to edit, in its order; the
// finders; the pieces and their keys; each commit's clamps; the drag protocol and the rectangle
// editor's geometry.

#include <gtest/gtest.h>

#include <cmath>

#include "app/Preview/CanvasOverlayCommits.h"
#include "app/Preview/CanvasOverlayState.h"
#include "app/Preview/DragTracker.h"
#include "app/Preview/RectEditor.h"
#include "core/Project/DemoProject.h"

namespace vx::canvas_overlay_state_tests {

using Rules = CanvasOverlayInput;

Overlay overlayOf(OverlayKind kind, double start, double duration, UnitPoint2 position = {0.5, 0.5}) {
  Overlay o;
  o.id = UUID::random();
  o.kind = std::move(kind);
  o.start = start;
  o.duration = duration;
  o.position = position;
  return o;
}

RedactionTrack trackOf(NormalizedRect rect, double start, double end, std::optional<std::string> asset = std::nullopt,
                       bool enabled = true) {
  RedactionTrack t;
  t.id = UUID::random();
  t.kind = SensitiveKind::apiKey;
  t.asset = std::move(asset);
  t.start = start;
  t.end = end;
  t.keyframes = {RedactionKeyframe{start, rect}};
  t.isEnabled = enabled;
  return t;
}

DemoProject overlayProject() {
  DemoProject p;
  p.id = UUID::random();
  p.sourceSize = {1920, 1080};
  p.timeline = Timeline("recording.mov", 20);
  p.assetDurations = {{"recording.mov", 20}};
  p.export_.size = {1920, 1080};
  p.screen.padding = 0;
  return p;
}

struct OverlayFixture {
  DemoProject project = overlayProject();
  std::optional<FrameComposer> composer;
  CanvasOverlayInput input;

  CanvasOverlayInput& with(EditorTool tool, double time, EditorSelection selection = EditorSelection::none()) {
    composer.emplace(project, project.export_.size, project.export_.fit);
    input.project = &project;
    input.composer = &*composer;
    input.tool = tool;
    input.time = time;
    input.selection = selection;
    input.boxWidth = 960;
    input.boxHeight = 540;
    return input;
  }
};

TEST(CanvasOverlayRules, HasSomethingToEditInItsOrder) {
  OverlayFixture f;
  const Overlay blur = overlayOf(OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 8), 2, 3);
  const Overlay title = overlayOf(OverlayKind::title("Hello"), 2, 3);
  f.project.overlays = {blur, title};
  ZoomEvent loupe;
  loupe.id = UUID::random();
  loupe.start = 5;
  loupe.duration = 2;
  loupe.style = ZoomStyle::loupe;
  f.project.zoomEvents = {loupe};

  EXPECT_FALSE(CanvasOverlayRules::hasSomethingToEdit(CanvasOverlayInput{}));
  struct Case {
    EditorTool tool;
    double time;
    EditorSelection selection;
    bool playing;
    bool crop;
    bool expected;
  };
  const Case cases[] = {
      {EditorTool::background, 3, EditorSelection::none(), false, true, true},
      {EditorTool::background, 3, EditorSelection::none(), true, true, false},  // playing wins
      {EditorTool::privacy, 3, EditorSelection::none(), false, false, true},    // a region visible
      {EditorTool::privacy, 8, EditorSelection::none(), false, false, false},
      {EditorTool::zoom, 8, EditorSelection::overlay(blur.id), false, false, true},   // region target
      {EditorTool::zoom, 8, EditorSelection::overlay(title.id), false, false, true},  // text target
      {EditorTool::zoom, 6, EditorSelection::zoom(loupe.id), false, false, true},     // loupe in its span
      {EditorTool::zoom, 8, EditorSelection::zoom(loupe.id), false, false, false},
      {EditorTool::camera, 8, EditorSelection::none(), false, false, false},  // no camera
  };
  for (const Case& c : cases) {
    CanvasOverlayInput& input = f.with(c.tool, c.time, c.selection);
    input.isPlaying = c.playing;
    input.editingCrop = c.crop;
    EXPECT_EQ(CanvasOverlayRules::hasSomethingToEdit(input), c.expected)
        << EditorTools::rawValue(c.tool) << " at " << c.time;
  }
}

TEST(CanvasOverlayRules, SpanTestsUseTimelineTimeBehindAnIntro) {
  OverlayFixture f;
  const Overlay blur = overlayOf(OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 8), 4, 1);
  f.project.overlays = {blur};
  f.project.intro = TitleCard{};
  f.project.intro->text = "Intro";
  f.project.intro->duration = 2;
  // At playhead 6 the timeline shows 4 s: the blur is visible; at playhead 4 it is not.
  EXPECT_EQ(CanvasOverlayRules::otherRegions(f.project, EditorSelection::none(), EditorTool::privacy, 6).size(), 1u);
  EXPECT_TRUE(CanvasOverlayRules::otherRegions(f.project, EditorSelection::none(), EditorTool::privacy, 4).empty());
}

TEST(CanvasOverlayRules, FindersPickTheirItems) {
  OverlayFixture f;
  const Overlay highlight = overlayOf(OverlayKind::highlight({0.2, 0.2, 0.1, 0.1}), 0, 5);
  const Overlay box = overlayOf(OverlayKind::box({0.5, 0.5, 0.1, 0.1}), 0, 5);
  const Overlay arrow = overlayOf(OverlayKind::arrow({0, 0}, {1, 1}), 0, 5);
  f.project.overlays = {highlight, box, arrow};
  const auto target = CanvasOverlayRules::regionTarget(f.project, EditorSelection::overlay(highlight.id));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->tint, OverlayTint::warning);
  EXPECT_EQ(CanvasOverlayRules::regionTarget(f.project, EditorSelection::overlay(box.id))->tint, OverlayTint::trackZoom);
  EXPECT_FALSE(CanvasOverlayRules::regionTarget(f.project, EditorSelection::overlay(arrow.id)));
  EXPECT_EQ(CanvasOverlayRules::textTarget(f.project, EditorSelection::overlay(arrow.id)), &f.project.overlays[2]);
  EXPECT_FALSE(CanvasOverlayRules::textTarget(f.project, EditorSelection::overlay(box.id)));

  const auto others = CanvasOverlayRules::otherRegions(f.project, EditorSelection::overlay(box.id), EditorTool::privacy, 1);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].label, "Highlight");
  EXPECT_TRUE(CanvasOverlayRules::otherRegions(f.project, EditorSelection::none(), EditorTool::zoom, 1).empty());

  // Redactions: a disabled track only while selected, another asset's never, none outside its span.
  const RedactionTrack shown = trackOf({0.1, 0.1, 0.2, 0.05}, 0, 10);
  const RedactionTrack disabled = trackOf({0.3, 0.3, 0.2, 0.05}, 0, 10, std::nullopt, false);
  const RedactionTrack otherAsset = trackOf({0.3, 0.3, 0.2, 0.05}, 0, 10, std::string("other.mov"));
  const RedactionTrack later = trackOf({0.3, 0.3, 0.2, 0.05}, 12, 15);
  f.project.redactions = {shown, disabled, otherAsset, later};
  auto onScreen = CanvasOverlayRules::redactionsOnScreen(f.project, EditorSelection::none(), EditorTool::privacy, 5);
  ASSERT_EQ(onScreen.size(), 1u);
  EXPECT_EQ(onScreen[0].label, "API key");
  onScreen = CanvasOverlayRules::redactionsOnScreen(f.project, EditorSelection::redaction(disabled.id),
                                                    EditorTool::privacy, 5);
  ASSERT_EQ(onScreen.size(), 2u);
  EXPECT_TRUE(onScreen[1].isSelected);
  EXPECT_TRUE(CanvasOverlayRules::redactionsOnScreen(f.project, EditorSelection::none(), EditorTool::zoom, 5).empty());
}

TEST(CanvasOverlayRules, PiecesKeepTheirItemsKeyAndATinyBoxShowsNothing) {
  OverlayFixture f;
  const Overlay mask = overlayOf(OverlayKind::mask({0.25, 0.25, 0.5, 0.5}), 0, 5);
  f.project.overlays = {mask};
  auto outline = CanvasOverlayRules::layout(f.with(EditorTool::privacy, 1));
  ASSERT_EQ(outline.pieces.size(), 1u);
  EXPECT_EQ(outline.pieces[0].kind, OverlayPiece::Kind::outline);
  EXPECT_EQ(outline.pieces[0].label, "Mask");
  EXPECT_EQ(outline.pieces[0].labelRise, kRegionLabelRise) << "a region's label sits above its corner";
  EXPECT_NEAR(outline.pieces[0].geometry.x, 240, 1e-6);
  EXPECT_NEAR(outline.pieces[0].geometry.width, 480, 1e-6);

  // A found item's label sits on its cover: above a small cover it would lie over other text.
  f.project.redactions = {trackOf({0.1, 0.1, 0.2, 0.05}, 0, 10)};
  const auto found = CanvasOverlayRules::layout(f.with(EditorTool::privacy, 1));
  ASSERT_EQ(found.pieces.size(), 2u);
  EXPECT_EQ(found.pieces[1].target, OverlayPiece::Target::redaction);
  EXPECT_EQ(found.pieces[1].label, "API key");
  EXPECT_EQ(found.pieces[1].labelRise, 0);
  f.project.redactions.clear();

  auto selected = CanvasOverlayRules::layout(f.with(EditorTool::privacy, 1, EditorSelection::overlay(mask.id)));
  ASSERT_EQ(selected.pieces.size(), 2u);
  EXPECT_EQ(selected.pieces[0].kind, OverlayPiece::Kind::rectEditor);
  EXPECT_EQ(selected.pieces[0].key, outline.pieces[0].key);
  EXPECT_EQ(selected.pieces[1].kind, OverlayPiece::Kind::deleteBadge);
  EXPECT_NEAR(selected.pieces[1].geometry.x, 720 - 9, 1e-6);
  EXPECT_NEAR(selected.pieces[1].geometry.y, 135 - 25, 1e-6);

  CanvasOverlayInput& tiny = f.with(EditorTool::privacy, 1, EditorSelection::overlay(mask.id));
  tiny.boxWidth = 1.5;
  tiny.boxHeight = 1;
  EXPECT_TRUE(CanvasOverlayRules::layout(tiny).pieces.empty());
  CanvasOverlayInput& flat = f.with(EditorTool::privacy, 1, EditorSelection::overlay(mask.id));
  flat.boxHeight = 1;
  EXPECT_TRUE(CanvasOverlayRules::layout(flat).pieces.empty());

  // While playing there is nothing at all, and the pointer goes through.
  CanvasOverlayInput& playing = f.with(EditorTool::privacy, 1, EditorSelection::overlay(mask.id));
  playing.isPlaying = true;
  const auto none = CanvasOverlayRules::layout(playing);
  EXPECT_FALSE(none.takesPointer);
  EXPECT_TRUE(none.pieces.empty());
}

TEST(CanvasOverlayCommits, CropIsClampedAndTheWholeFrameMeansNoCrop) {
  OverlayFixture f;
  const auto layout = CanvasOverlayRules::layout([&]() -> CanvasOverlayInput& {
    auto& input = f.with(EditorTool::background, 1);
    input.editingCrop = true;
    return input;
  }());
  const double scale = layout.scale;  // 0.5
  struct Case {
    RectF view;
    std::optional<NormalizedRect> expected;
  };
  const Case cases[] = {
      {{0, 0, 960, 540}, std::nullopt},
      {{10, 0, 960, 540}, std::nullopt},  // moved: still the whole frame once clamped
      {{0, 0, 956, 540}, std::nullopt},   // 0.9958 of the frame
      {{0, 0, 955, 540}, NormalizedRect{0, 0, 955.0 / 960, 1}},
      {{480, 270, 20, 20}, NormalizedRect{0.5, 0.5, 0.1, 0.1}},      // held to a tenth
      {{900, 500, 20, 20}, NormalizedRect{0.9, 0.9, 0.1, 0.1}},  // kept inside the frame
      {{-50, -50, 200, 100}, NormalizedRect{0, 0, 200.0 / 960, 100.0 / 540}},
  };
  for (const Case& c : cases) {
    DemoProject p = f.project;
    CanvasOverlayCommits::commitCrop(p, c.view, scale, *layout.composer, layout.state);
    ASSERT_EQ(p.sourceCrop.has_value(), c.expected.has_value()) << c.view.x << "," << c.view.width;
    if (!c.expected) continue;
    EXPECT_NEAR(p.sourceCrop->x, c.expected->x, 1e-9);
    EXPECT_NEAR(p.sourceCrop->y, c.expected->y, 1e-9);
    EXPECT_NEAR(p.sourceCrop->width, c.expected->width, 1e-9);
    EXPECT_NEAR(p.sourceCrop->height, c.expected->height, 1e-9);
  }
  // Nothing that is not a number is written.
  DemoProject p = f.project;
  CanvasOverlayCommits::commitCrop(p, {NAN, 0, 100, 100}, scale, *layout.composer, layout.state);
  CanvasOverlayCommits::commitCrop(p, {0, 0, 100, 100}, NAN, *layout.composer, layout.state);
  EXPECT_EQ(p, f.project);
}

TEST(CanvasOverlayCommits, CameraTextAndLoupeAreClamped) {
  OverlayFixture f;
  const auto layout = CanvasOverlayRules::layout([&]() -> CanvasOverlayInput& {
    auto& input = f.with(EditorTool::background, 1);
    input.editingCrop = true;
    return input;
  }());
  const Size2 canvas{1920, 1080};

  struct CameraCase {
    RectF view;
    double size, x, y;
  };
  for (const CameraCase& c : {CameraCase{{430, 220, 100, 100}, 100.0 / 0.5 / 1080, 0.5, 0.5},
                              CameraCase{{-500, -500, 10, 10}, 0.06, 0, 0},
                              CameraCase{{0, 0, 900, 900}, 0.6, 450.0 / 960, 450.0 / 540 > 1 ? 1 : 450.0 / 540}}) {
    DemoProject p = f.project;
    CanvasOverlayCommits::commitCamera(p, c.view, 0.5, canvas, 1);
    EXPECT_NEAR(p.camera.size, c.size, 1e-9);
    ASSERT_TRUE(p.camera.position);
    EXPECT_NEAR(p.camera.position->x, c.x, 1e-9);
    EXPECT_NEAR(p.camera.position->y, c.y, 1e-9);
  }
  // With camera moves the drag moves the bubble from the playhead's timeline time on.
  DemoProject moved = f.project;
  moved.intro = TitleCard{};
  moved.intro->text = "Intro";
  moved.intro->duration = 2;
  (void)moved.addCameraMove(1);
  const auto before = moved.camera.position;
  CanvasOverlayCommits::commitCamera(moved, {430, 220, 100, 100}, 0.5, canvas, 6);
  EXPECT_EQ(moved.camera.position, before);
  ASSERT_EQ(moved.cameraMoves.size(), 2u);
  EXPECT_NEAR(moved.cameraMoves.back().time, 4, 1e-9);

  const Overlay title = overlayOf(OverlayKind::title("Hello"), 0, 5);
  DemoProject text = f.project;
  text.overlays = {title};
  text.overlays[0].isAutomatic = true;
  CanvasOverlayCommits::commitText(text, title.id, {2000, -30}, 0.5, canvas);
  EXPECT_EQ(text.overlays[0].position, (UnitPoint2{1, 0}));
  EXPECT_FALSE(text.overlays[0].isAutomatic);
  CanvasOverlayCommits::commitText(text, title.id, {NAN, 10}, 0.5, canvas);
  EXPECT_EQ(text.overlays[0].position, (UnitPoint2{1, 0}));
  CanvasOverlayCommits::commitText(text, UUID::random(), {10, 10}, 0.5, canvas);
  EXPECT_EQ(text.overlays[0].position, (UnitPoint2{1, 0}));

  ZoomEvent loupe;
  loupe.id = UUID::random();
  loupe.style = ZoomStyle::loupe;
  loupe.isAutomatic = true;
  DemoProject lens = f.project;
  lens.zoomEvents = {loupe};
  CanvasOverlayCommits::commitLoupe(lens, loupe.id, {240, 135}, 0.5, *layout.composer, layout.state);
  EXPECT_NEAR(lens.zoomEvents[0].center.x, 0.25, 1e-9);
  EXPECT_NEAR(lens.zoomEvents[0].center.y, 0.25, 1e-9);
  EXPECT_FALSE(lens.zoomEvents[0].isAutomatic);
  CanvasOverlayCommits::commitLoupe(lens, loupe.id, {-100, 9000}, 0.5, *layout.composer, layout.state);
  EXPECT_EQ(lens.zoomEvents[0].center, (UnitPoint2{0, 1}));
}

TEST(CanvasOverlayCommits, RegionsKeepTheirKindAndRedactionsTheirPast) {
  OverlayFixture f;
  const auto layout = CanvasOverlayRules::layout([&]() -> CanvasOverlayInput& {
    auto& input = f.with(EditorTool::background, 1);
    input.editingCrop = true;
    return input;
  }());
  const Overlay blur = overlayOf(OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 8), 0, 5);
  const Overlay title = overlayOf(OverlayKind::title("Hello"), 0, 5);
  DemoProject p = f.project;
  p.overlays = {blur, title};
  CanvasOverlayCommits::commitRegion(p, blur.id, {192, 108, 384, 216}, 0.5, *layout.composer, layout.state);
  const auto& region = std::get<OverlayKind::Blur>(p.overlays[0].kind.value);
  EXPECT_NEAR(region.region.x, 0.2, 1e-9);
  EXPECT_NEAR(region.region.width, 0.4, 1e-9);
  EXPECT_EQ(region.radius, 8);
  const DemoProject before = p;
  CanvasOverlayCommits::commitRegion(p, title.id, {96, 54, 192, 108}, 0.5, *layout.composer, layout.state);
  EXPECT_EQ(p, before);

  const RedactionTrack track = trackOf({0.1, 0.1, 0.2, 0.05}, 0, 10);
  DemoProject r = f.project;
  r.redactions = {track};
  CanvasOverlayCommits::commitRedaction(r, track.id, {480, 270, 96, 27}, 0.5, *layout.composer, layout.state, 5);
  EXPECT_NEAR(r.redactions[0].rect(2)->x, 0.1, 1e-9);
  EXPECT_NEAR(r.redactions[0].rect(5)->x, 0.5, 1e-9);
  // Over an intro card there is no source time and nothing is written.
  r.intro = TitleCard{};
  r.intro->text = "Intro";
  r.intro->duration = 2;
  const DemoProject withIntro = r;
  CanvasOverlayCommits::commitRedaction(r, track.id, {0, 0, 96, 27}, 0.5, *layout.composer, layout.state, 1);
  EXPECT_EQ(r, withIntro);
}

TEST(DragTracker, ReportsBeganThenChangedPastItsDistanceAndNothingForAClick) {
  DragTracker tracker(2);
  const RectF start{10, 10, 50, 50};
  tracker.press({0, 0});
  EXPECT_TRUE(tracker.move({1, 1}, start, DragTracker::offset).empty());
  EXPECT_FALSE(tracker.release(start));
  EXPECT_TRUE(tracker.releasedAsClick());

  tracker.press({0, 0});
  const auto first = tracker.move({3, 0}, start, DragTracker::offset);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (DragTracker::Report{DragPhase::began, start}));
  EXPECT_EQ(first[1], (DragTracker::Report{DragPhase::changed, RectF{13, 10, 50, 50}}));
  // Later moves come from the start and the whole translation, whatever the caller rebuilt.
  const auto second = tracker.move({5, 4}, RectF{99, 99, 1, 1}, DragTracker::offset);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].geometry, (RectF{15, 14, 50, 50}));
  const RectF rebuilt{15, 14, 50, 50};
  EXPECT_EQ(tracker.release(rebuilt), (DragTracker::Report{DragPhase::ended, rebuilt}));
  EXPECT_FALSE(tracker.releasedAsClick());
}

TEST(RectEditorGeometry, ResizesFromItsHandlesWithoutFlipping) {
  struct Case {
    RectF start;
    std::optional<ResizeHandle> handle;
    SizeF translation;
    bool keepsAspect;
    RectF expected;
  };
  const Case cases[] = {
      {{0, 0, 100, 50}, ResizeHandle::left, {90, 0}, false, {76, 0, 24, 50}},
      {{0, 0, 20, 30}, ResizeHandle::bottomRight, {20, 30}, true, {0, 0, 60, 60}},
      {{10, 10, 100, 50}, std::nullopt, {-20, 5}, false, {-10, 15, 100, 50}},
      {{0, 0, 100, 100}, ResizeHandle::top, {0, 200}, false, {0, 76, 100, 24}},
  };
  for (const Case& c : cases) {
    const RectF got = RectEditor::changed(c.start, c.handle, c.translation, 24, c.keepsAspect);
    EXPECT_NEAR(got.x, c.expected.x, 1e-9);
    EXPECT_NEAR(got.y, c.expected.y, 1e-9);
    EXPECT_NEAR(got.width, c.expected.width, 1e-9);
    EXPECT_NEAR(got.height, c.expected.height, 1e-9);
  }
  const RectF r{100, 100, 200, 100};
  EXPECT_EQ(RectEditor::part(r, {300, 150}, 10), (RectEditor::Grab{ResizeHandle::right}));
  EXPECT_EQ(RectEditor::part(r, {200, 150}, 10), (RectEditor::Grab{}));
  EXPECT_FALSE(RectEditor::part(r, {50, 50}, 10));
}

}  // namespace vx::canvas_overlay_state_tests
