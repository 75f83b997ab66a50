// The timeline's lane model, its reducers, hit tests, menus, cursors and the hover machine, as
// tables over documents without a widget.

#include <gtest/gtest.h>

#include "app/Timeline/HoverScrub.h"
#include "app/Timeline/LaneMenus.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/LaneReducers.h"
#include "app/Timeline/TimelineCursor.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "tests/app/Timeline/TimelineFixtures.h"

namespace vx::lane_model_tests {

using namespace timeline_fixtures;
namespace A = TimelineActionKinds;

// 100 points a second on a 20 s timeline.
TimelineGeometry geometryOf(const DemoProject* p) { return TimelineGeometry::make(p, 88 + 112 + 2000, 1); }

LaneModel lanesOf(const DemoProject* p, const EditorSelection& selection = {}, const TimelineDrags& drags = {}) {
  return LaneModels::build(p, selection, drags, geometryOf(p), false);
}

std::vector<LaneKind> kinds(const LaneModel& m) {
  std::vector<LaneKind> k;
  for (const LaneRow& r : m.rows) k.push_back(r.kind);
  return k;
}

std::vector<const LaneItem*> itemsOf(const LaneModel& m, ItemKind kind) {
  std::vector<const LaneItem*> found;
  for (const LaneRow& r : m.rows)
    for (const LaneItem& i : r.items)
      if (i.kind == kind) found.push_back(&i);
  return found;
}

LaneHit hitOf(const LaneModel& m, const LaneItem& item) {
  for (std::size_t r = 0; r < m.rows.size(); ++r)
    for (std::size_t i = 0; i < m.rows[r].items.size(); ++i)
      if (&m.rows[r].items[i] == &item) return {static_cast<int>(r), static_cast<int>(i), HitPart::body};
  return {};
}

TEST(LaneModel, LanesInOrderAndWhenTheyShow) {
  using K = LaneKind;
  EXPECT_EQ(kinds(lanesOf(nullptr)), (std::vector<K>{K::video, K::zoom, K::text, K::privacy}));
  DemoProject p = everyLane();
  const LaneModel all = lanesOf(&p);
  EXPECT_EQ(kinds(all), (std::vector<K>{K::video, K::camera, K::zoom, K::text, K::privacy, K::captions, K::audio,
                                       K::audio, K::audio, K::audio}));
  std::vector<std::string> labels;
  for (const LaneRow& r : all.rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Screen", "Camera", "Zoom", "Text", "Privacy", "Captions",
                                              "Microphone", "Voiceover", "Music", "Music"}));
  EXPECT_EQ(all.rows[0].top, 8 + 20 + 4);
  EXPECT_EQ(all.rows[1].top, 8 + 20 + 4 + 30);
  EXPECT_EQ(all.height, 8 + 20 + 10 * 30 + 8);

  p.cameraAsset.reset();
  p.captions.isEnabled = false;
  const LaneModel fewer = lanesOf(&p);
  EXPECT_FALSE(fewer.row(K::camera));
  ASSERT_TRUE(fewer.row(K::captions)) << "cues but captions off: the lane shows, empty";
  EXPECT_TRUE(fewer.row(K::captions)->items.empty());
  p.captions.cues.mutate().clear();
  EXPECT_FALSE(lanesOf(&p).row(K::captions));
}

// How far down the lanes hold something: to the last row with items, empty rows after it left out.
TEST(LaneModel, TheFilledHeightEndsAtTheLastRowThatHoldsSomething) {
  DemoProject p = everyLane();
  EXPECT_EQ(lanesOf(&p).filledHeight, lanesOf(&p).height) << "the last music track holds a clip";
  // The second music track empty: the filled part ends with the first one, the ninth row.
  p.audioTracks[3].clips.clear();
  EXPECT_EQ(lanesOf(&p).filledHeight, 8 + 20 + 4 + 8 * 30 + 26 + 8);
  // Screen, then empty zoom, text and privacy lanes: the screen's row and the padding.
  DemoProject bare;
  bare.timeline = Timeline("recording.mov", 20);
  const LaneModel screen = lanesOf(&bare);
  EXPECT_EQ(screen.filledHeight, 8 + 20 + 4 + 26 + 8);
  EXPECT_GT(screen.height, screen.filledHeight);
  // A microphone under the empty lanes is what needs the height.
  bare.audioTracks = {
      AudioTrack(UUID::random(), AudioRole::microphone, {clipOf("microphone.m4a", 0, 0, 20)})};
  EXPECT_EQ(lanesOf(&bare).filledHeight, lanesOf(&bare).height);
  EXPECT_EQ(lanesOf(nullptr).filledHeight, 8 + 20 + 8) << "no project: the ruler";
}

TEST(LaneModel, ItemsCarryTheirLooksAndTexts) {
  DemoProject p = everyLane();
  p.timeline.clips[0].speed = 2;
  p.timeline.clips[0].isMuted = true;
  const LaneModel m = lanesOf(&p, EditorSelection::clip(p.timeline.clips[0].id));

  const LaneRow& video = *m.row(LaneKind::video);
  ASSERT_EQ(video.items.size(), 4u) << "a clip, its two trim handles and a silence mark";
  EXPECT_EQ(video.items[0].label, "2×");
  EXPECT_EQ(video.items[0].labelInset, 9) << "the label keeps clear of the leading trim handle";
  EXPECT_EQ(video.items[0].opacity, 0.55);
  EXPECT_TRUE(video.items[0].showsMutedGlyph);
  EXPECT_TRUE(video.items[0].isSelected);
  EXPECT_EQ(video.items[0].rect, (ItemRect{88, video.top, 2000, 22}));
  EXPECT_EQ(video.items[2].rect.x, 88 + 2000 - 9) << "the trailing handle inside the clip's end";
  EXPECT_EQ(LaneModels::helpText(m, LaneHit{0, 3, HitPart::body}, &p), "Silence — 0:02");

  const auto shots = itemsOf(m, ItemKind::shot);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0]->label, "Screen");
  EXPECT_FALSE(shots[0]->showsAutomaticMark) << "the opening shot is the project's own";
  EXPECT_EQ(shots[1]->label, "Overlay");
  EXPECT_TRUE(shots[1]->showsAutomaticMark);
  EXPECT_EQ(LaneModels::helpText(m, hitOf(m, *shots[1]), &p), "Camera overlay · 0:05–0:12\n✨ Speaking");
  EXPECT_EQ(shots[2]->tint, LaneTint::sceneSplit);
  const auto cuts = itemsOf(m, ItemKind::cutHandle);
  ASSERT_EQ(cuts.size(), 2u) << "no cut before the opening shot";
  EXPECT_EQ(cuts[0]->rect.x, 88 + 500 - 4);
  EXPECT_EQ(LaneModels::helpText(m, hitOf(m, *itemsOf(m, ItemKind::marker)[0]), &p),
            "Camera → Bottom Right · 0:08");

  EXPECT_EQ(itemsOf(m, ItemKind::zoom)[0]->label, "2.0×");
  EXPECT_EQ(itemsOf(m, ItemKind::overlay)[0]->label, "Title");
  EXPECT_EQ(itemsOf(m, ItemKind::region)[0]->label, "Blur");
  const auto bars = itemsOf(m, ItemKind::redactionBar);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(LaneModels::barID(*bars[0]), p.redactions[0].id.uuidString() + "-0");
  EXPECT_EQ(LaneModels::helpText(m, hitOf(m, *bars[0]), &p), "Email: a•••@b.c");
  EXPECT_EQ(bars[0]->rect.y - m.row(LaneKind::privacy)->top, 17);
  EXPECT_EQ(itemsOf(m, ItemKind::caption)[0]->tooltip, "Hello there");
  EXPECT_FALSE(itemsOf(m, ItemKind::caption)[0]->isSelected);
  EXPECT_EQ(itemsOf(m, ItemKind::fixedAudio).size(), 1u) << "the microphone follows the video";
  EXPECT_EQ(itemsOf(m, ItemKind::audioClip).size(), 3u);
  EXPECT_EQ(m.rows[8].tintOpacity, 0.6) << "music";
}

TEST(LaneModel, AMutedTrackAndASmallZoom) {
  DemoProject p = everyLane();
  p.audioTracks[2].isMuted = true;
  p.zoomEvents[0].duration = 0.01;
  const LaneModel m = LaneModels::build(&p, EditorSelection::audio(), {}, TimelineGeometry::make(&p, 400, 1), false);
  const LaneItem& music = m.rows[8].items[0];
  EXPECT_EQ(music.opacity, 0.4);
  EXPECT_EQ(music.label, "muted");
  EXPECT_TRUE(music.isSelected);
  EXPECT_EQ(itemsOf(m, ItemKind::zoom)[0]->rect.width, 6) << "the narrowest block";
}

TEST(LaneModel, RedactionBarsFollowCutsSpeedAndTheTracksAsset) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 30);
  p.assetDurations = {{"recording.mov", 30}};
  p.redactions = {trackOf(10, 20)};
  // Source 12–16 cut out: the track plays in two stretches, either side of the cut.
  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 12, 1, 0, false),
                      VideoClip(UUID::random(), "recording.mov", 12, 16, 14, 1, 0, false)};
  std::vector<RedactionBlock> bars = LaneReducers::redactionBlocks(&p);
  ASSERT_EQ(bars.size(), 2u);
  const std::string id = p.redactions[0].id.uuidString();
  EXPECT_EQ(bars[0].id(), id + "-0");
  EXPECT_EQ(bars[1].id(), id + "-1");
  EXPECT_EQ(bars[0].span, (TimeRange{10, 2}));
  EXPECT_EQ(bars[1].span, (TimeRange{12, 4}));

  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 15, 2, 0, false)};
  bars = LaneReducers::redactionBlocks(&p);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].span, (TimeRange{5, 5})) << "speed 2 halves the bar";

  p.timeline.clips = {VideoClip(UUID::random(), "other.mov", 0, 0, 30, 1, 0, false)};
  EXPECT_TRUE(LaneReducers::redactionBlocks(&p).empty()) << "no cover is drawn over another asset's clip";
  p.redactions[0].asset.reset();
  EXPECT_EQ(LaneReducers::redactionBlocks(&p).size(), 1u) << "a track of no asset covers every clip";
  p.redactions[0].end = 5;
  p.redactions[0].start = 5;
  EXPECT_TRUE(LaneReducers::redactionBlocks(&p).empty());
  EXPECT_TRUE(LaneReducers::redactionBlocks(nullptr).empty());
}

TEST(LaneReducers, ClipBoundsWhileTrimming) {
  const VideoClip clip(UUID::random(), "recording.mov", 4, 0, 6, 1, 0, false);
  struct Case {
    ClipEdge edge;
    double boundary;
    TimeRange bounds;
  };
  const Case cases[] = {
      {ClipEdge::trailing, 8, {4, 4}},     {ClipEdge::trailing, 3, {4, 0.02}},
      {ClipEdge::leading, 6, {6, 4}},      {ClipEdge::leading, 2, {4, 8}},  // grows on the right
      {ClipEdge::leading, 11, {11, 0.02}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaneReducers::clipBounds(clip, TrimDrag{clip.id, c.edge, c.boundary}), c.bounds) << c.boundary;
  }
  EXPECT_EQ(LaneReducers::clipBounds(clip, TrimDrag{UUID::random(), ClipEdge::leading, 6}), (TimeRange{4, 6}));
  EXPECT_EQ(LaneReducers::clipBounds(clip, std::nullopt), (TimeRange{4, 6}));
}

TEST(LaneReducers, TrimsStopAtTheRecordedMaterial) {
  DemoProject p;
  p.assetDurations = {{"recording.mov", 30}};
  p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 5, 10, 1, 0, false)};
  const UUID id = p.timeline.clips[0].id;
  EXPECT_EQ(LaneReducers::trimmed(&p, id, ClipEdge::trailing, 100).boundary, 25);
  EXPECT_EQ(LaneReducers::trimmed(&p, id, ClipEdge::trailing, -3).boundary, 0.1);
  EXPECT_EQ(LaneReducers::trimmed(&p, id, ClipEdge::leading, -30).boundary, -5);
  EXPECT_EQ(LaneReducers::trimmed(&p, UUID::random(), ClipEdge::leading, -30).boundary, -30)
      << "no bounds: the pointer itself";
  EXPECT_EQ(LaneReducers::trimmed(nullptr, id, ClipEdge::leading, 7).boundary, 7);
}

TEST(LaneReducers, CutsAndMarkersKeepClearOfTheirNeighbours) {
  DemoProject p = everyLane();
  const UUID first = p.layoutCues[0].id;  // at 5, the other at 12
  EXPECT_NEAR(LaneReducers::draggedCut(&p, first, 6.8)->time, 11.4, 1e-9) << "stops 0.6 s before";
  EXPECT_NEAR(LaneReducers::draggedCut(&p, first, 7.2)->time, 12.6, 1e-9) << "past it: 0.6 s beyond";
  EXPECT_NEAR(LaneReducers::draggedCut(&p, first, 100)->time, 19.4, 1e-9);
  EXPECT_FALSE(LaneReducers::draggedCut(&p, UUID::random(), 1));
  EXPECT_FALSE(LaneReducers::draggedCut(nullptr, first, 1));

  p.cameraMoves.push_back(CameraMove(UUID::random(), 10, CameraPlacement::topLeft));
  const UUID move = p.cameraMoves[0].id;  // at 8, the other at 10
  EXPECT_NEAR(LaneReducers::draggedMove(&p, move, 1.8)->time, 9.5, 1e-9);
  EXPECT_NEAR(LaneReducers::draggedMove(&p, move, 2.2)->time, 10.5, 1e-9);
  EXPECT_NEAR(LaneReducers::draggedMove(&p, move, -20)->time, 0, 1e-9);
}

TEST(LaneReducers, AudioTrimBoundsComeFromTheFile) {
  DemoProject p;
  p.assetDurations = {{"music.m4a", 30}};
  AudioClip clip = clipOf("music.m4a", 10, 5, 10);
  EXPECT_EQ(LaneReducers::audioTrimBounds(p, clip), (MovableBlock::Bounds{5, 35}));
  clip.speed = 2;
  EXPECT_EQ(LaneReducers::audioTrimBounds(p, clip), (MovableBlock::Bounds{7.5, 22.5}));
  clip.speed = 1;
  p.assetDurations["music.m4a"] = 3;  // shorter than where the clip begins in it
  EXPECT_FALSE(LaneReducers::audioTrimBounds(p, clip));
  p.assetDurations["music.m4a"] = 5;
  EXPECT_EQ(LaneReducers::audioTrimBounds(p, clip), (MovableBlock::Bounds{5, 10})) << "the file ends where it begins";
  p.assetDurations["music.m4a"] = 3;
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::music, {clip})};
  p.timeline = Timeline("recording.mov", 20);
  const LaneModel m = lanesOf(&p);
  const LaneRow& music = m.rows.back();
  ASSERT_EQ(music.blocks.size(), 1u);
  EXPECT_FALSE(music.blocks[0].trimBounds);
  EXPECT_EQ(music.blocks[0].limit, 20);
  const TrimBlock dragged = music.blocks[0].trailingDragged(3);
  EXPECT_GT(dragged.duration, 0.2 - 1e-9) << "never an inverted range";
}

TEST(LaneModel, DragsAreDrawnLive) {
  DemoProject p = everyLane();
  TimelineDrags drags;
  drags.moving = MoveDrag{p.zoomEvents[0].id, 7};
  drags.cutDrag = CutDrag{p.layoutCues[0].id, 9};
  drags.moveDrag = CutDrag{p.cameraMoves[0].id, 15};
  drags.trimming = TrimDrag{p.timeline.clips[0].id, ClipEdge::trailing, 18};
  const LaneModel m = lanesOf(&p, {}, drags);
  EXPECT_EQ(itemsOf(m, ItemKind::zoom)[0]->rect.x, 88 + 700);
  EXPECT_EQ(itemsOf(m, ItemKind::cutHandle)[0]->rect, (ItemRect{88 + 900 - 1, m.row(LaneKind::camera)->top, 2, 22}));
  EXPECT_TRUE(itemsOf(m, ItemKind::cutHandle)[0]->isActive);
  EXPECT_EQ(itemsOf(m, ItemKind::shot)[1]->span, (TimeRange{9, 3}));
  EXPECT_EQ(itemsOf(m, ItemKind::marker)[0]->rect.x, 88 + 1500 - 8);
  // Their help, made when asked for, gives the times where the drags have them.
  EXPECT_EQ(LaneModels::helpText(m, hitOf(m, *itemsOf(m, ItemKind::shot)[1]), &p),
            "Camera overlay · 0:09–0:12\n✨ Speaking");
  EXPECT_EQ(LaneModels::helpText(m, hitOf(m, *itemsOf(m, ItemKind::marker)[0]), &p),
            "Camera → Bottom Right · 0:15");
  EXPECT_EQ(itemsOf(m, ItemKind::clip)[0]->rect.width, 1800);
  EXPECT_TRUE(m.row(LaneKind::video)->items[2].isActive);
  EXPECT_EQ(p.layoutCues[0].time, 5) << "the document is not touched";
}

TEST(LaneModel, HitTests) {
  DemoProject p = everyLane();
  const LaneModel m = lanesOf(&p);
  const TimelineDrags none;
  const double zoomY = m.row(LaneKind::zoom)->top + 5;  // a zoom at 2–5 s: x 288–588
  const auto at = [&](double x, double y, HitPurpose purpose = HitPurpose::pointer) {
    return LaneModels::hitTest(m, none, x, y, purpose);
  };
  ASSERT_TRUE(at(400, zoomY));
  EXPECT_EQ(at(400, zoomY)->part, HitPart::body);
  EXPECT_EQ(at(290, zoomY)->part, HitPart::leadingEdge);
  EXPECT_EQ(at(585, zoomY)->part, HitPart::trailingEdge);
  EXPECT_FALSE(at(700, zoomY));
  EXPECT_FALSE(at(40, zoomY)) << "the label column";
  EXPECT_FALSE(at(400, m.row(LaneKind::zoom)->top + 24)) << "below the block, in the row spacing";

  const double videoY = m.row(LaneKind::video)->top + 5;
  EXPECT_EQ(LaneModels::itemAt(m, *at(88 + 1600, videoY)).kind, ItemKind::clip) << "silences take no pointer";
  EXPECT_EQ(LaneModels::itemAt(m, *at(88 + 1600, videoY, HitPurpose::help)).kind, ItemKind::silence);
  EXPECT_EQ(LaneModels::itemAt(m, *at(90, videoY)).kind, ItemKind::trimHandle);
  EXPECT_EQ(LaneModels::helpText(m, *at(290, zoomY), &p), "Drag to change when it starts");
  EXPECT_EQ(LaneModels::helpText(m, *at(585, zoomY), &p), "Drag to change when it ends");

  // A block narrower than its two handles: the trailing one is on top.
  p.zoomEvents[0].duration = 0.15;  // 15 points
  const LaneModel narrow = lanesOf(&p);
  EXPECT_EQ(LaneModels::hitTest(narrow, none, 295, zoomY)->part, HitPart::trailingEdge);
  EXPECT_EQ(LaneModels::hitTest(narrow, none, 290, zoomY)->part, HitPart::leadingEdge);

  // A marker lies over the shots.
  const double cameraY = m.row(LaneKind::camera)->top + 5;
  EXPECT_EQ(LaneModels::itemAt(m, *at(88 + 805, cameraY)).kind, ItemKind::marker);
  EXPECT_EQ(LaneModels::itemAt(m, *at(88 + 500, cameraY)).kind, ItemKind::cutHandle);
}

TEST(LaneMenus, ItemMenusAndTheirStates) {
  DemoProject p = everyLane();
  p.intro = introOf(2);
  const LaneModel m = lanesOf(&p);
  const auto menuOf = [&](ItemKind kind, int index, double playhead) {
    const auto items = itemsOf(m, kind);
    for (std::size_t r = 0; r < m.rows.size(); ++r)
      for (std::size_t i = 0; i < m.rows[r].items.size(); ++i)
        if (&m.rows[r].items[i] == items[static_cast<std::size_t>(index)])
          return LaneMenus::menu(m, {int(r), int(i), HitPart::body}, &p, playhead);
    return std::vector<MenuEntry>{};
  };
  const auto titles = [](const std::vector<MenuEntry>& entries) {
    std::vector<std::string> t;
    for (const MenuEntry& e : entries) t.push_back(e.isSeparator ? "—" : e.title);
    return t;
  };

  std::vector<MenuEntry> clip = menuOf(ItemKind::clip, 0, 0);
  EXPECT_EQ(titles(clip), (std::vector<std::string>{"Mute this clip", "Speed", "—", "Delete this clip"}));
  EXPECT_EQ(titles(clip[1].submenu), (std::vector<std::string>{"0.5×", "0.75×", "Normal", "1.5×", "2×", "3×"}));
  EXPECT_TRUE(clip[3].destructive);
  p.timeline.clips[0].isMuted = true;
  EXPECT_EQ(menuOf(ItemKind::clip, 0, 0)[0].title, "Unmute");

  // The overlay shot runs 5–12 on the timeline: 7–14 on the playhead with the intro of 2 s.
  std::vector<MenuEntry> shot = menuOf(ItemKind::shot, 1, 7);
  EXPECT_EQ(titles(shot), (std::vector<std::string>{"Screen only", "Camera overlay", "Split screen", "Camera only",
                                                    "—", "Split shot at playhead", "Remove cut", "—",
                                                    "Direct camera", "Clear director shots"}));
  EXPECT_TRUE(shot[5].enabled) << "at the shot's start";
  EXPECT_FALSE(menuOf(ItemKind::shot, 1, 14)[5].enabled) << "at its end";
  EXPECT_FALSE(menuOf(ItemKind::shot, 1, 6.5)[5].enabled) << "timeline 4.5: the shot before";
  EXPECT_TRUE(shot[9].enabled);
  EXPECT_EQ(titles(menuOf(ItemKind::shot, 0, 0)).size(), 9u) << "the opening shot has no cut to remove";
  for (LayoutCue& cue : p.layoutCues) cue.isAutomatic = false;
  EXPECT_FALSE(menuOf(ItemKind::shot, 1, 7)[9].enabled);

  EXPECT_EQ(titles(menuOf(ItemKind::marker, 0, 0)),
            (std::vector<std::string>{"Bottom Left", "Bottom Right", "Top Left", "Top Right", "Left Edge",
                                      "Right Edge", "Top Edge", "Bottom Edge", "—", "Remove camera move"}));
  EXPECT_EQ(titles(menuOf(ItemKind::zoom, 0, 0)), (std::vector<std::string>{"Delete zoom"}));
  EXPECT_EQ(titles(menuOf(ItemKind::overlay, 0, 0)), (std::vector<std::string>{"Delete"}));
  EXPECT_EQ(titles(menuOf(ItemKind::region, 0, 0)), (std::vector<std::string>{"Delete blur"}));
  EXPECT_TRUE(menuOf(ItemKind::caption, 0, 0).empty());
  EXPECT_TRUE(menuOf(ItemKind::redactionBar, 0, 0).empty());

  const LaneModel directing = LaneModels::build(&p, {}, {}, geometryOf(&p), true);
  const LaneItem* first = itemsOf(directing, ItemKind::shot)[0];
  const LaneRow& camera = *directing.row(LaneKind::camera);
  const int index = int(first - camera.items.data());
  const int row = int(&camera - directing.rows.data());
  EXPECT_FALSE(LaneMenus::menu(directing, {row, index, HitPart::body}, &p, 0)[7].enabled) << "Direct camera";

  EXPECT_EQ(titles(LaneMenus::addZoomMenu()),
            (std::vector<std::string>{"Manual zoom", "Follow zoom", "Glass Loupe", "—", "Auto zoom from clicks"}));
  EXPECT_EQ(LaneMenus::addZoomMenu()[2].symbol, "magnifyingglass.circle");
}

TEST(LaneMenus, ShotPickerAndClicks) {
  DemoProject p = everyLane();
  const auto shots = CameraLane::cameraShots(p);
  const ShotPicker picker = LaneMenus::shotPicker(shots[1]);
  EXPECT_EQ(picker.reason, "Speaking");
  ASSERT_EQ(picker.rows.size(), 4u);
  EXPECT_TRUE(picker.rows[1].isCurrent);
  EXPECT_EQ(picker.rows[2].symbol, "rectangle.split.2x1");

  const LaneModel m = lanesOf(&p);
  const auto clickOn = [&](ItemKind kind) {
    for (std::size_t r = 0; r < m.rows.size(); ++r)
      for (std::size_t i = 0; i < m.rows[r].items.size(); ++i)
        if (m.rows[r].items[i].kind == kind) return LaneMenus::click(m, {int(r), int(i), HitPart::body}, &p);
    return ItemClick{};
  };
  EXPECT_EQ(clickOn(ItemKind::shot).opensShotPicker, shots[0].id());
  ASSERT_TRUE(clickOn(ItemKind::marker).action);
  EXPECT_EQ(std::get<A::SeekTimeline>(*clickOn(ItemKind::marker).action).time, 8);
  const auto bar = std::get<A::Select>(*clickOn(ItemKind::redactionBar).action);
  EXPECT_EQ(bar.selection, EditorSelection::redaction(p.redactions[0].id));
  EXPECT_NEAR(*bar.seekTimeline, 10.1, 1e-9);
  EXPECT_EQ(std::get<A::Select>(*clickOn(ItemKind::caption).action).selection, EditorSelection::captions());
  EXPECT_EQ(std::get<A::Select>(*clickOn(ItemKind::fixedAudio).action).selection, EditorSelection::audio());
  EXPECT_FALSE(clickOn(ItemKind::silence).action);
}

TEST(TimelineCursor, FollowsHoverAndDrag) {
  using C = TimelineCursor;
  const TimelineDrags idle;
  EXPECT_EQ(timelineCursor(std::nullopt, HitPart::body, idle), C::arrow);
  EXPECT_EQ(timelineCursor(ItemKind::clip, HitPart::body, idle), C::arrow);
  EXPECT_EQ(timelineCursor(ItemKind::zoom, HitPart::body, idle), C::openHand);
  EXPECT_EQ(timelineCursor(ItemKind::caption, HitPart::trailingEdge, idle), C::resizeLeftRight);
  EXPECT_EQ(timelineCursor(ItemKind::trimHandle, HitPart::body, idle), C::resizeLeftRight);
  EXPECT_EQ(timelineCursor(ItemKind::marker, HitPart::body, idle), C::resizeLeftRight);
  EXPECT_EQ(timelineCursor(ItemKind::cutHandle, HitPart::body, idle), C::resizeLeftRight);
  TimelineDrags moving;
  moving.moving = MoveDrag{UUID::random(), 1};
  EXPECT_EQ(timelineCursor(std::nullopt, HitPart::body, moving), C::closedHand);
  TimelineDrags trimming;
  trimming.trimming = TrimDrag{};
  EXPECT_EQ(timelineCursor(ItemKind::zoom, HitPart::body, trimming), C::resizeLeftRight);
}

TEST(HoverScrub, HoverLeaveClickAndTheMends) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 10);
  p.intro = introOf(2);
  const TimelineGeometry g = TimelineGeometry::make(&p, 88 + 112 + 1200, 1);  // 100 pt/s
  HoverScrub s;
  EXPECT_EQ(s.hover(40, &p, g, 3, false, false), ScrubEffect{}) << "the label column";
  EXPECT_EQ(s.hover(88 + 400, &p, g, 3, false, false), (ScrubEffect{6, true})) << "timeline 4 is playhead 6";
  EXPECT_EQ(s.restingTime(), 3);
  EXPECT_EQ(s.hover(88 + 5000, &p, g, 6, false, false), (ScrubEffect{12, true})) << "past the end: D";
  EXPECT_EQ(s.hoverTime(), 10);
  EXPECT_EQ(s.leave(false, false), (ScrubEffect{3, false})) << "back to where it rested";
  EXPECT_FALSE(s.restingTime());

  EXPECT_EQ(s.hover(88 + 100, &p, g, 3, false, false), (ScrubEffect{3, true}));
  EXPECT_EQ(s.drag(88 + 400, &p, g, false), (ScrubEffect{6, true}));
  EXPECT_EQ(s.release(), (ScrubEffect{std::nullopt, false}));
  EXPECT_EQ(s.leave(false, false), (ScrubEffect{6, false})) << "a click keeps its time";
  EXPECT_EQ(s.drag(10, &p, g, false).seek, 2) << "left of the lanes: 0";
  EXPECT_EQ(s.drag(88 + 400, &p, g, true), ScrubEffect{}) << "while trimming";

  // A click on an item settles the playhead where the click left it; idle, there is nothing to settle.
  HoverScrub clicked;
  clicked.settle(5);
  EXPECT_FALSE(clicked.restingTime());
  clicked.hover(88 + 400, &p, g, 3, false, false);
  clicked.settle(6);
  EXPECT_EQ(clicked.leave(false, false), (ScrubEffect{6, false}));

  // Hover, then play, pause, hover and leave: no jump back to where playback began.
  HoverScrub played;
  played.hover(88 + 100, &p, g, 4, false, false);
  played.playbackStarted();
  EXPECT_EQ(played.hover(88 + 200, &p, g, 5, true, false), ScrubEffect{}) << "no scrub while playing";
  EXPECT_EQ(played.leave(true, false), (ScrubEffect{std::nullopt, false}));
  EXPECT_FALSE(played.hoverTime());
  EXPECT_EQ(played.hover(88 + 300, &p, g, 8, false, false), (ScrubEffect{5, true}));
  EXPECT_EQ(played.leave(false, false), (ScrubEffect{8, false})) << "back to where the pause left it";

  HoverScrub busy;
  busy.hover(88 + 100, &p, g, 4, false, false);
  EXPECT_EQ(busy.hover(88 + 200, &p, g, 4, false, true), ScrubEffect{});
  EXPECT_EQ(busy.leave(false, true), (ScrubEffect{std::nullopt, false})) << "left during a move";
  EXPECT_FALSE(busy.restingTime());

  // A trim shortens the timeline under a hovering pointer: the hover time follows the new end.
  HoverScrub trimmed;
  EXPECT_EQ(trimmed.fit(&p, g), ScrubEffect{}) << "not hovering";
  trimmed.hover(88 + 900, &p, g, 4, false, false);
  EXPECT_EQ(trimmed.fit(&p, g), ScrubEffect{}) << "within the length";
  DemoProject shorter = p;
  shorter.timeline = Timeline("recording.mov", 6);
  const TimelineGeometry sg = TimelineGeometry::make(&shorter, 88 + 112 + 1200, 1);
  EXPECT_EQ(trimmed.fit(&shorter, sg), (ScrubEffect{8, std::nullopt})) << "timeline 6 is playhead 8";
  EXPECT_EQ(trimmed.hoverTime(), 6);
  EXPECT_EQ(trimmed.leave(false, false), (ScrubEffect{4, false})) << "still returns to where it rested";

  HoverScrub bare;
  const TimelineGeometry none = TimelineGeometry::make(nullptr, 88 + 112 + 100, 1);
  EXPECT_EQ(bare.hover(88 + 50, nullptr, none, 0, false, false).seek, 0.1) << "no project: D is 0.1 s";
}

TEST(LaneModel, ThePlayheadStandsAtItsTimelineTime) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 10);
  p.intro = introOf(2);
  const TimelineGeometry g = TimelineGeometry::make(&p, 88 + 112 + 1200, 1);
  EXPECT_EQ(LaneModels::playheadX(&p, g, 5), 88 + 300);
  EXPECT_EQ(LaneModels::playheadX(&p, g, 1), 88) << "inside the intro";
  EXPECT_EQ(LaneModels::playheadX(&p, g, 40), 88 + 1000) << "inside the outro or past it";
}

}  // namespace vx::lane_model_tests
