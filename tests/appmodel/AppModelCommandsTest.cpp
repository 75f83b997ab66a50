#include <gtest/gtest.h>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/DirectorSettings.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;

class AppModelCommands : public AppModelFixture {
 protected:
  const DemoProject& doc() const { return *model->document().project.get(); }
  void setDocument(const std::function<void(DemoProject&)>& change) { setUpDocument(change); }
  void pointerAt(UnitPoint2 point) {
    setDocument([&](DemoProject& p) {
      p.metadata.cursorSamples = std::vector<CursorSample>{{0, point}, {10, point}};
    });
  }
};

TEST_F(AppModelCommands, ALayoutCueReplacesTheCuesWithinFiftyMilliseconds) {
  AppModel& m = modelWithProject();
  setDocument([](DemoProject& p) {
    for (double t : {10.05, 9.97, 10.04, 2.0})
      p.layoutCues.push_back(LayoutCue(UUID::random(), t, SceneLayout::overlay));
  });
  m.addLayoutCue(SceneLayout::cameraOnly, 10.0);
  ASSERT_EQ(doc().layoutCues.size(), 3u);
  EXPECT_EQ(doc().layoutCues[0].time, 2.0);
  EXPECT_EQ(doc().layoutCues[1].time, 10.0);
  EXPECT_EQ(doc().layoutCues[1].scene, SceneLayout::cameraOnly);
  EXPECT_FALSE(doc().layoutCues[1].isAutomatic);
  EXPECT_EQ(doc().layoutCues[2].time, 10.05);
  EXPECT_EQ(m.document().undoStack->size(), 1u);

  m.addLayoutCue(SceneLayout::split, -1);
  EXPECT_EQ(doc().layoutCues.front().time, 0);
}

TEST_F(AppModelCommands, AZoomInsideAnotherMovesToJustAfterItUnlessThatIsTooLate) {
  AppModel& m = modelWithProject();
  ZoomEvent existing;
  existing.id = UUID::random();
  existing.start = 4;
  existing.duration = 2.2;
  setDocument([&](DemoProject& p) { p.zoomEvents = {existing}; });

  const auto id = m.addZoom(ZoomKind::manual, 5);
  ASSERT_TRUE(id);
  ASSERT_EQ(doc().zoomEvents.size(), 2u);
  EXPECT_DOUBLE_EQ(doc().zoomEvents[1].start, 6.25);
  EXPECT_EQ(doc().zoomEvents[1].id, *id);
  EXPECT_EQ(m.document().selection.get(), EditorSelection::zoom(*id));

  setDocument([](DemoProject& p) { p.timeline = Timeline("recording.mov", 6.5); });
  EXPECT_FALSE(m.addZoom(ZoomKind::manual, 4.5));
  EXPECT_EQ(doc().zoomEvents.size(), 2u);
}

// Two zooms with too little room between them: a zoom added inside the first goes after the second,
// never over it.
TEST_F(AppModelCommands, AZoomIsAddedWhereNoZoomIs) {
  AppModel& m = modelWithProject();
  setDocument([&](DemoProject& p) {
    p.zoomEvents.clear();
    for (const auto& [start, duration] : {std::pair{1.0, 2.0}, std::pair{3.5, 2.0}}) {
      ZoomEvent zoom;
      zoom.id = UUID::random();
      zoom.start = start;
      zoom.duration = duration;
      p.zoomEvents.push_back(zoom);
    }
  });
  const auto id = m.addZoom(ZoomKind::manual, 2);
  ASSERT_TRUE(id);
  ASSERT_EQ(doc().zoomEvents.size(), 3u);
  for (std::size_t i = 1; i < doc().zoomEvents.size(); ++i) {
    const ZoomEvent& before = doc().zoomEvents[i - 1];
    EXPECT_LE(before.start + before.duration, doc().zoomEvents[i].start) << "no zoom over another";
  }
  EXPECT_EQ(doc().zoomEvents.back().id, *id);
  EXPECT_DOUBLE_EQ(doc().zoomEvents.back().start, 5.55);
}

// A zoom added near the end keeps its usual length and moves back to end with the timeline; it
// does not move back into the zoom before it, and is cut short there instead.
TEST_F(AppModelCommands, AZoomAddedNearTheEndEndsWithTheTimeline) {
  AppModel& m = modelWithProject();
  ASSERT_DOUBLE_EQ(doc().duration(), 10);
  const struct {
    std::optional<std::pair<double, double>> before;  // an existing zoom's start and length
    ZoomKind kind;
    double at;
    std::optional<std::pair<double, double>> added;
  } cases[] = {
      {std::nullopt, ZoomKind::manual, 7.8, std::pair{7.8, 2.2}},
      {std::nullopt, ZoomKind::manual, 9, std::pair{7.8, 2.2}},
      {std::nullopt, ZoomKind::follow, 9.6, std::pair{6.8, 3.2}},
      {std::nullopt, ZoomKind::manual, 9.8, std::nullopt},
      {std::pair{6.0, 2.0}, ZoomKind::manual, 9, std::pair{8.05, 1.95}},
      {std::pair{7.0, 2.0}, ZoomKind::loupe, 8, std::pair{9.05, 0.95}},
      {std::pair{2.0, 2.0}, ZoomKind::manual, 9, std::pair{7.8, 2.2}},
  };
  for (const auto& c : cases) {
    setDocument([&](DemoProject& p) {
      p.zoomEvents.clear();
      if (!c.before) return;
      ZoomEvent before;
      before.id = UUID::random();
      before.start = c.before->first;
      before.duration = c.before->second;
      p.zoomEvents = {before};
    });
    const auto id = m.addZoom(c.kind, c.at);
    ASSERT_EQ(id.has_value(), c.added.has_value()) << c.at;
    if (!id) continue;
    const ZoomEvent& z = *std::find_if(doc().zoomEvents.begin(), doc().zoomEvents.end(),
                                       [&](const ZoomEvent& e) { return e.id == *id; });
    EXPECT_NEAR(z.start, c.added->first, 1e-9) << c.at;
    EXPECT_NEAR(z.duration, c.added->second, 1e-9) << c.at;
  }
}

TEST_F(AppModelCommands, EachKindOfZoomHasItsDefaultsAndKeepsItsViewInside) {
  AppModel& m = modelWithProject();
  pointerAt({0, 0});
  struct Case {
    ZoomKind kind;
    double duration, scale, centre;
    bool follows;
    ZoomStyle style;
  };
  const Case cases[] = {
      {ZoomKind::manual, 2.2, 1.6, 0.3125, false, ZoomStyle::camera},
      {ZoomKind::follow, 3.2, 1.8, 1 / 3.6, true, ZoomStyle::camera},
      {ZoomKind::loupe, 2.6, 2.2, 0, true, ZoomStyle::loupe},
  };
  double at = 0;
  for (const Case& c : cases) {
    const auto id = m.addZoom(c.kind, at);
    ASSERT_TRUE(id);
    const ZoomEvent& z = *std::find_if(doc().zoomEvents.begin(), doc().zoomEvents.end(),
                                       [&](const ZoomEvent& e) { return e.id == *id; });
    EXPECT_DOUBLE_EQ(z.start, at);
    EXPECT_DOUBLE_EQ(z.duration, c.duration);
    EXPECT_DOUBLE_EQ(z.scale, c.scale);
    EXPECT_NEAR(z.center.x, c.centre, 1e-12);
    EXPECT_NEAR(z.center.y, c.centre, 1e-12);
    EXPECT_EQ(z.followsCursor, c.follows);
    EXPECT_EQ(z.style, c.style);
    EXPECT_FALSE(z.isAutomatic);
    EXPECT_EQ(z.easing, Easing::smooth);
    at += 3.5;
  }
  pointerAt({0.5, 0.5});
  setDocument([](DemoProject& p) { p.zoomEvents.clear(); });
  const auto centred = m.addZoom(ZoomKind::manual, 0);
  ASSERT_TRUE(centred);
  EXPECT_EQ(doc().zoomEvents.front().center, UnitPoint2::center());
}

TEST_F(AppModelCommands, TheAutomaticKindPlacesTheAutomaticZoomsAndSelectsNothing) {
  AppModel& m = modelWithProject();
  setDocument([](DemoProject& p) {
    std::vector<ClickEvent> clicks;
    for (int i = 0; i < 4; ++i)
      clicks.emplace_back(UUID::random(), 1.0 + i * 0.4, UnitPoint2{0.2, 0.3}, MouseButton::left);
    p.metadata.clicks = clicks;
  });
  m.document().selection.set(EditorSelection::camera());
  EXPECT_FALSE(m.addZoom(ZoomKind::automatic, 3));
  EXPECT_EQ(m.document().selection.get(), EditorSelection::camera());
  EXPECT_FALSE(doc().zoomEvents.empty());
  EXPECT_TRUE(std::all_of(doc().zoomEvents.begin(), doc().zoomEvents.end(),
                          [](const ZoomEvent& z) { return z.isAutomatic; }));
}

TEST_F(AppModelCommands, AutoZoomOnAPlainProjectPlacesZoomsAsForADesktopApp) {
  AppModel& m = modelWithProject();
  std::vector<DemoProject> results;
  for (DemoMode mode : {DemoMode::plain, DemoMode::desktopApp}) {
    setDocument([&](DemoProject& p) {
      p.mode = mode;
      p.zoomEvents.clear();
      std::vector<ClickEvent> clicks;
      for (int i = 0; i < 6; ++i)
        clicks.emplace_back(UUID::random(), 1.0 + i * 1.3, UnitPoint2{0.2 + i * 0.1, 0.3}, MouseButton::left);
      p.metadata.clicks = clicks;
    });
    const std::int64_t added = m.runAutoZoom();
    EXPECT_EQ(added, static_cast<std::int64_t>(doc().zoomEvents.size()));
    results.push_back(doc());
  }
  ASSERT_EQ(results[0].zoomEvents.size(), results[1].zoomEvents.size());
  EXPECT_GT(results[0].zoomEvents.size(), 0u);
  for (std::size_t i = 0; i < results[0].zoomEvents.size(); ++i) {
    EXPECT_EQ(results[0].zoomEvents[i].scale, results[1].zoomEvents[i].scale);
    EXPECT_EQ(results[0].zoomEvents[i].start, results[1].zoomEvents[i].start);
  }
}

TEST_F(AppModelCommands, APrivacyRegionLastsAtLeastASecondWithinTheTimeline) {
  AppModel& m = modelWithProject();
  m.addPrivacyRegion(true, 9.6);
  ASSERT_EQ(doc().overlays.size(), 1u);
  const Overlay& region = doc().overlays.back();
  EXPECT_DOUBLE_EQ(region.duration, 1);
  EXPECT_DOUBLE_EQ(region.start, 9);
  const auto* blur = std::get_if<OverlayKind::Blur>(&region.kind.value);
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->radius, 20);
  EXPECT_EQ(blur->region, (NormalizedRect{0.34, 0.42, 0.32, 0.16}));
  EXPECT_EQ(region.backgroundColor, (RGBAColor{0, 0, 0, 0.55}));
  EXPECT_EQ(m.document().selection.get(), EditorSelection::overlay(region.id));

  m.addPrivacyRegion(false, 2);
  EXPECT_DOUBLE_EQ(doc().overlays.back().duration, 8);
  EXPECT_TRUE(std::holds_alternative<OverlayKind::Highlight>(doc().overlays.back().kind.value));
}

TEST_F(AppModelCommands, DeletingTheSelectionRemovesOnlyItemsThatExist) {
  AppModel& m = modelWithProject();
  ZoomEvent zoom;
  zoom.id = UUID::random();
  RedactionTrack track;
  track.id = UUID::random();
  setDocument([&](DemoProject& p) {
    p.zoomEvents = {zoom};
    p.redactions = {track};
  });
  m.addPrivacyRegion(true, 1);
  const UUID overlay = doc().overlays.back().id;

  for (const EditorSelection& refused : {EditorSelection::camera(), EditorSelection::background(),
                                         EditorSelection::clip(doc().timeline.clips.front().id),
                                         EditorSelection::zoom(UUID::random()), EditorSelection::none()}) {
    m.document().selection.set(refused);
    EXPECT_FALSE(m.deleteSelected());
  }
  EXPECT_EQ(doc().zoomEvents.size(), 1u);
  EXPECT_EQ(doc().timeline.clips.size(), 1u);

  m.deleteSelection(zoom.id);
  EXPECT_EQ(doc().zoomEvents.size(), 1u) << "only overlays are deleted by id";

  for (const EditorSelection& deleted : {EditorSelection::zoom(zoom.id), EditorSelection::redaction(track.id),
                                         EditorSelection::overlay(overlay)}) {
    m.document().selection.set(deleted);
    EXPECT_TRUE(m.deleteSelected());
    EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
  }
  EXPECT_TRUE(doc().zoomEvents.empty());
  EXPECT_TRUE(doc().redactions.empty());
  EXPECT_TRUE(doc().overlays.empty());
}

TEST_F(AppModelCommands, WithoutAProjectTheCommandsDoNothing) {
  AppModel& m = makeModel();
  EXPECT_EQ(m.runAutoZoom(), 0);
  EXPECT_FALSE(m.addZoom(ZoomKind::manual, 1));
  m.addPrivacyRegion(true, 1);
  m.addLayoutCue(SceneLayout::overlay, 1);
  m.runAutoPolish(DirectorSettings::defaults());
  EXPECT_FALSE(m.deleteSelected());
  EXPECT_FALSE(m.lastReport.get());
  EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
}

TEST_F(AppModelCommands, AutoPolishKeepsItsReportAlsoWhenNothingChanged) {
  AppModel& m = modelWithProject();
  m.runAutoPolish(DirectorSettings::defaults());
  ASSERT_TRUE(m.lastReport.get());
  const std::size_t steps = m.document().undoStack->size();
  m.lastReport.set(std::nullopt);
  m.runAutoPolish(DirectorSettings::defaults());
  EXPECT_TRUE(m.lastReport.get());
  if (m.document().undoStack->size() != steps) {
    // A second polish of the same document may still refine it; a third must not.
    const std::size_t again = m.document().undoStack->size();
    m.runAutoPolish(DirectorSettings::defaults());
    EXPECT_EQ(m.document().undoStack->size(), again);
  }
}

TEST_F(AppModelCommands, CaptionsFromATranscriptWithoutWordsAreEmptiedAndSwitchedOff) {
  AppModel& m = modelWithProject();
  setDocument([](DemoProject& p) {
    p.captions.isEnabled = true;
    p.captions.cues = std::vector<CaptionCue>{CaptionCue(UUID::random(), 1, 2, "old", {})};
  });
  m.captionsFromTranscript();
  EXPECT_TRUE(doc().captions.cues.empty());
  EXPECT_FALSE(doc().captions.isEnabled);

  setDocument([](DemoProject& p) {
    std::vector<TranscriptWord> words;
    for (int i = 0; i < 6; ++i) words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.3, 0.9f);
    p.transcript = Transcript(std::move(words), {}, "en_US", {}, {});
  });
  m.captionsFromTranscript();
  EXPECT_FALSE(doc().captions.cues.empty());
  EXPECT_TRUE(doc().captions.isEnabled);
}

}  // namespace
}  // namespace vx
