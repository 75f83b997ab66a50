#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/Inspectors/CameraRows.h"
#include "app/Inspectors/CanvasBackgroundState.h"
#include "app/Inspectors/CanvasCropState.h"
#include "app/Inspectors/CanvasFormatState.h"
#include "app/Inspectors/CanvasScreenState.h"
#include "app/Inspectors/CanvasShapeState.h"
#include "app/Inspectors/CanvasSplitState.h"
#include "app/Inspectors/ClipInspectorState.h"
#include "app/Inspectors/CursorInspectorState.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/InspectorRouting.h"
#include "appmodel/OpenDocument.h"
#include "support/AppModelFixture.h"
#include "tests/app/Model/FakeEditorPreview.h"
#include "tests/app/Model/RowTexts.h"

namespace vx::inspector_state_tests {

using testing::AppModelFixture;
using testing::FakeEditorPreview;

class InspectorStates : public AppModelFixture {
 protected:
  std::size_t steps() const { return model->document().undoStack->size(); }
  const DemoProject& project() const { return model->document().project->value(); }
  void change(const std::function<void(DemoProject&)>& body) { setUpDocument(body); }
  FakeEditorPreview preview;
};

TEST(CursorInspectorTexts, ReadoutsAndMenus) {
  namespace S = CursorInspectorState;
  EXPECT_EQ(S::sizeText(1.4), "140%");
  EXPECT_EQ(S::idleText(0.04), "Never");
  EXPECT_EQ(S::idleText(2.5), "2.5s");
  EXPECT_EQ(S::motionBlurText(0.005), "Off");
  EXPECT_EQ(S::motionBlurText(0.5), "50%");
  EXPECT_EQ(S::durationText(0.55), "0.55s");
  EXPECT_EQ(S::clicksText(12), "12 clicks captured");
  EXPECT_EQ(S::clicksText(1), "1 click captured");
  ASSERT_EQ(S::styleOptions().size(), 7u);
  EXPECT_EQ(S::styleOptions()[6].label, "Spotlight");
  ASSERT_EQ(S::effectOptions().size(), 6u);
  EXPECT_EQ(S::effectOptions()[2].label, "Colour ripple");
  EXPECT_EQ(S::effectOptions()[2].value, ClickEffect::prism);
}

TEST_F(InspectorStates, TheCursorRowsListTheirControlsAndEditThroughTheirValues) {
  AppModel& m = modelWithProject();
  const auto sliders = [](const std::vector<InspectorRows::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
      if (const auto* s = std::get_if<InspectorRows::Slider>(&row))
        out.push_back(s->label + " " + fmt::format("{}…{}", s->minimum, s->maximum) + " " +
                      s->format(s->minimum));
      else
        out.push_back(InspectorRows::label(row));
    }
    return out;
  };
  EXPECT_EQ(
      sliders(CursorEdits::cursorRows(m)),
      (std::vector<std::string>{"Show cursor", "Style", "Size 0.5…3 50%", "Smoothing 0…1 0%",
                                "Hide when idle 0…10 Never", "Motion blur 0…1 Off", "Loop the cursor"}));
  EXPECT_EQ(sliders(CursorEdits::clickRows(m)),
            (std::vector<std::string>{"Effect", "Duration 0.15…1.5 0.15s"}));
  EXPECT_EQ(sliders(CursorEdits::soundRows(m)), (std::vector<std::string>{"Click sounds", "Volume 0…1 0%"}));

  // A menu row chooses by position among its options; past the end chooses nothing.
  const auto rows = CursorEdits::cursorRows(m);
  const auto& style = std::get<InspectorRows::Menu>(rows[1]);
  ASSERT_EQ(style.options.size(), CursorInspectorState::styleOptions().size());
  style.chosen.set(6);
  EXPECT_EQ(project().cursor.style, CursorInspectorState::styleOptions()[6].value);
  EXPECT_EQ(style.chosen.get(), 6u);
  style.chosen.set(99);
  EXPECT_EQ(steps(), 1u);
  std::get<InspectorRows::Toggle>(rows[6]).value.set(true);
  EXPECT_TRUE(project().cursor.loops);
  EXPECT_EQ(steps(), 2u);
}

TEST_F(InspectorStates, TheCameraRowsCarryTheBubblesRanges) {
  AppModel& m = modelWithProject();
  struct Case {
    std::vector<InspectorRows::Row> rows;
    std::vector<std::string> expected;
  };
  const auto shown = [](const std::vector<InspectorRows::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
      if (const auto* s = std::get_if<InspectorRows::Slider>(&row))
        out.push_back(fmt::format("{} {}…{} {}", s->label, s->minimum, s->maximum, s->format(s->maximum)));
      else
        out.push_back(InspectorRows::label(row));
    }
    return out;
  };
  const Case cases[] = {
      {CameraRows::frame(m),
       {"Size 0.08…0.45 45%", "Padding 0…0.12 12.0%", "Border 0…0.02 2.00%", "Shadow 0…1 100%", "Mirror"}},
      {CameraRows::timing(m), {"Timing -2…2 +2.00s", "Smart framing"}},
      {CameraRows::tracking(m), {"Camera cutout", "Face tracking"}},
      {CameraRows::face(m), {"Face zoom 1…2.5 2.5×", "Hide during silence"}},
      {CameraRows::look(m), {"Strength 0…1 100%", "Sharpen 0…1 100%"}},
      {CameraRows::crop(m), {"Zoom 1…3 3.0×", "X 0…1 100%", "Y 0…1 100%"}},
      {{CameraRows::shape(m), CameraRows::placement(m)}, {"Shape", "Placement"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.rows), c.expected);
  std::get<InspectorRows::Slider>(CameraRows::frame(m)[1]).value.set(0.1);
  EXPECT_EQ(project().camera.padding, 0.1);
}

TEST_F(InspectorStates, TheCanvasRowsCarryTheirRangesAndOptions) {
  AppModel& m = modelWithProject();
  const auto labelsOf = [](const auto& options) {
    std::string out;
    for (const auto& o : options) out += (out.empty() ? "" : ", ") + o.label;
    return out;
  };
  struct Case {
    std::vector<InspectorRows::Row> rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {CanvasScreenState::styleRows(m.document()),
       {"Padding 0…0.2 0%…20%", "Corners 0…0.08 0.0%…8.0%", "Shadow 0…1 0%…100%",
        "Shadow size 0…0.1 0.0%…10.0%", "Frame: " + labelsOf(CanvasScreenState::frameOptions())}},
      {CanvasScreenState::insetRows(m.document()), {"Inset 0…0.06 Off…6.0%"}},
      {CanvasSplitState::splitRows(m.document()),
       {"Camera: " + labelsOf(CanvasSplitState::arrangementOptions()),
        fmt::format("Camera size {}…{} {:.0f}%…{:.0f}%", CanvasLayout::kMinimumCameraFraction,
                    CanvasLayout::kMaximumCameraFraction, CanvasLayout::kMinimumCameraFraction * 100,
                    CanvasLayout::kMaximumCameraFraction * 100)}},
      {CanvasBackgroundState::imageRows(m.document()), {"Blur 0…60 None…60"}},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::rowTexts(c.rows), c.expected);

  std::get<InspectorRows::Slider>(CanvasScreenState::styleRows(m.document())[0]).value.set(0.1);
  EXPECT_DOUBLE_EQ(project().screen.padding, 0.1);
  const auto split = CanvasSplitState::splitRows(m.document());
  std::get<InspectorRows::Menu>(split[0]).chosen.set(2);
  EXPECT_EQ(project().layout.arrangement(), std::optional(CanvasSplitState::arrangementOptions()[2].value));
}

TEST_F(InspectorStates, SmoothingResmoothsInOneStepAndSkipsTinyChanges) {
  AppModel& m = modelWithProject();
  change([](DemoProject& p) {
    std::vector<CursorSample> raw;
    for (int i = 0; i < 600; ++i) raw.push_back({i / 60.0, {0.5 + 0.3 * ((i * 7919) % 13) / 13.0, 0.5}});
    p.metadata.cursorSamples = raw;
  });
  const auto before = project();
  const auto smoothing = CursorEdits::smoothing(m);
  smoothing.set(0.70005);
  EXPECT_EQ(steps(), 0u);

  m.document().beginContinuousEdit();
  for (double v : {0.6, 0.45, 0.3, 0.2}) smoothing.set(v);
  // The amount being smoothed is the one shown, and a step back to it is none.
  EXPECT_EQ(smoothing.get(), 0.2);
  smoothing.set(0.20005);
  m.document().endContinuousEdit();
  ASSERT_TRUE(runUntil([&] { return !m.pendingCursorSmoothing(); }));
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(project().cursor.smoothing, 0.2);
  EXPECT_NE(project().metadata.cursorSamples, before.metadata.cursorSamples);
  m.document().undo();
  EXPECT_EQ(project().cursor.smoothing, 0.7);
  EXPECT_EQ(project().metadata.cursorSamples, before.metadata.cursorSamples);
}

TEST_F(InspectorStates, ClickSoundsShowTheVolume) {
  AppModel& m = modelWithProject();
  EXPECT_FALSE(CursorInspectorState::make(m.document().project.get()).showsVolume);
  CursorEdits::clickSound(m).set(false);
  EXPECT_EQ(steps(), 0u);
  CursorEdits::clickSound(m).set(true);
  const auto view = CursorInspectorState::make(m.document().project.get());
  EXPECT_TRUE(view.showsVolume);
  EXPECT_EQ(view.cursor.clickSoundVolume, 0.6);
  CursorEdits::clickVolume(m).set(0.60009);
  EXPECT_EQ(steps(), 1u) << "within the tolerance";
  CursorEdits::clickVolume(m).set(0.3);
  EXPECT_EQ(steps(), 2u);
  // An unchanged colour is an equal project: no step.
  CursorEdits::clickColor(m).set(RGBAColor{1, 1, 1, 0.85});
  EXPECT_EQ(steps(), 2u);
}

TEST_F(InspectorStates, WithoutAProjectTheCursorInspectorShowsDefaults) {
  AppModel& m = makeModel();
  const auto view = CursorInspectorState::make(m.document().project.get());
  EXPECT_EQ(view.clicks, 0u);
  EXPECT_FALSE(view.showsVolume);
  CursorEdits::clickSound(m).set(true);
  EXPECT_FALSE(m.document().project->has_value());
}

TEST_F(InspectorStates, ClipTexts) {
  modelWithProject();
  change([](DemoProject& p) {
    p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 5, 1, 0, false),
                        VideoClip(UUID::random(), "recording.mov", 5, 5, 7.5, 1, 0, false),
                        VideoClip(UUID::random(), "recording.mov", 12.5, 12.5, 3600, 1, 0, false)};
    p.assetDurations = {{"recording.mov", 3612.5}};
  });
  const auto& clips = project().timeline.clips;
  const auto second = ClipInspectorState::make(model->document().project.get(), clips[1].id);
  EXPECT_EQ(second.range, "0:05 \u2013 0:12");
  EXPECT_EQ(second.length, "7.50s");
  EXPECT_EQ(second.headroom, "5.0s available before, 3600.0s after");
  EXPECT_EQ(ClipInspectorState::make(model->document().project.get(), clips[2].id).range,
            "0:12 \u2013 1:00:12");
  EXPECT_FALSE(ClipInspectorState::make(model->document().project.get(), UUID::random()).clip);
  EXPECT_FALSE(ClipInspectorState::make(std::nullopt, clips[0].id).clip);

  EXPECT_EQ(ClipInspectorState::rateText(1.333), "1.3\u00d7");
  std::vector<std::string> titles;
  for (double preset : ClipInspectorState::kSpeedPresets)
    titles.push_back(ClipInspectorState::presetTitle(preset));
  EXPECT_EQ(titles, (std::vector<std::string>{"0.5\u00d7", "1\u00d7", "1.5\u00d7", "2\u00d7"}));
}

TEST_F(InspectorStates, ClipWithNoMaterialBeyondItsEdges) {
  modelWithProject();
  const auto view = ClipInspectorState::make(model->document().project.get(), project().timeline.clips[0].id);
  EXPECT_EQ(view.headroom, "0.0s available before, 0.0s after");
}

TEST_F(InspectorStates, PresetsRetimeTheClipInOneStep) {
  AppModel& m = modelWithProject();
  change([](DemoProject& p) {
    p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 4, 1, 0, false)};
    p.assetDurations = {{"recording.mov", 4}};
  });
  const UUID id = project().timeline.clips[0].id;
  ClipEdits::rate(m.document(), id).set(2.0);
  EXPECT_DOUBLE_EQ(project().timeline.clips[0].duration, 2);
  EXPECT_EQ(steps(), 1u);
  m.document().undo();
  EXPECT_DOUBLE_EQ(project().timeline.clips[0].duration, 4);

  m.document().beginContinuousEdit();
  for (double v : {1.5, 2.2, 3.0}) ClipEdits::rate(m.document(), id).set(v);
  m.document().endContinuousEdit();
  EXPECT_EQ(steps(), 1u);

  // Muting the muted state again is no step.
  ClipEdits::mute(m.document(), id).set(false);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(InspectorStates, TheClipRowsCarryTheRateRangeAndEditTheClip) {
  AppModel& m = modelWithProject();
  change([](DemoProject& p) {
    p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 4, 1, 0, false)};
    p.assetDurations = {{"recording.mov", 4}};
  });
  const UUID id = project().timeline.clips[0].id;
  EXPECT_EQ(testing::rowTexts(ClipEdits::clipRows(m.document(), id)),
            (std::vector<std::string>{"Mute this clip | Silences the recording here; the picture stays"}));
  EXPECT_EQ(testing::rowTexts(ClipEdits::speedRows(m.document(), id)),
            (std::vector<std::string>{"Rate 0.25…4 0.25\u00d7…4\u00d7"}));
  std::get<InspectorRows::Toggle>(ClipEdits::clipRows(m.document(), id)[0]).value.set(true);
  EXPECT_TRUE(project().timeline.clips[0].isMuted);
  std::get<InspectorRows::Slider>(ClipEdits::speedRows(m.document(), id)[0]).value.set(2);
  EXPECT_DOUBLE_EQ(project().timeline.clips[0].duration, 2);
  EXPECT_EQ(steps(), 2u);
}

TEST_F(InspectorStates, SplitAtThePlayheadSplitsAtItsTimelineTime) {
  struct Case {
    std::optional<double> intro;
    double playhead;
    std::vector<double> durations;
  };
  const Case cases[] = {
      {std::nullopt, 4, {4, 6}},
      {2.0, 5, {3, 7}},  // a 2 s intro: the playhead at 5 s shows the timeline at 3 s
      {2.0, 1, {10}},    // inside the intro: nothing to split
      {std::nullopt, 10.0005, {10}},
  };
  for (const Case& c : cases) {
    AppModel& m = modelWithProject();
    change([&](DemoProject& p) {
      if (c.intro)
        p.intro = TitleCard("Hello", "", *c.intro, RGBAColor::black(), RGBAColor::white(), 0.1,
                            OverlayAnimation::none);
    });
    preview.playhead = c.playhead;
    ClipEdits::splitAtPlayhead(m.document(), preview);
    std::vector<double> durations;
    for (const auto& clip : project().timeline.clips) durations.push_back(clip.duration);
    ASSERT_EQ(durations.size(), c.durations.size()) << c.playhead;
    for (std::size_t i = 0; i < durations.size(); ++i)
      EXPECT_NEAR(durations[i], c.durations[i], 1e-9) << c.playhead;
    EXPECT_EQ(steps(), c.durations.size() > 1 ? 1u : 0u);
    EXPECT_TRUE(preview.seeks.empty());
  }
}

TEST_F(InspectorStates, DeletingAClipRipplesAndClearsTheSelection) {
  AppModel& m = modelWithProject();
  change([](DemoProject& p) {
    p.timeline.clips = {VideoClip(UUID::random(), "recording.mov", 0, 0, 4, 1, 0, false),
                        VideoClip(UUID::random(), "recording.mov", 4, 4, 6, 1, 0, false)};
  });
  const VideoClip first = project().timeline.clips[0];
  m.document().selection.set(EditorSelection::clip(first.id));
  ClipEdits::deleteClip(m.document(), first);
  ASSERT_EQ(project().timeline.clips.size(), 1u);
  EXPECT_EQ(project().timeline.clips[0].start, 0);
  EXPECT_EQ(*m.document().selection, EditorSelection::none());
  EXPECT_EQ(steps(), 1u);
}

TEST_F(InspectorStates, AspectAndQuality) {
  namespace S = CanvasShapeState;
  // No project: 1920 × 1080 everywhere, 16:9 lit, only 1080p offered and lit, no note or caption.
  const auto none = S::make(std::nullopt);
  EXPECT_EQ(none.exportSize, (Size2{1920, 1080}));
  EXPECT_EQ(none.qualities, (std::vector<CanvasQuality>{CanvasQuality::hd}));
  EXPECT_EQ(none.quality, CanvasQuality::hd);
  EXPECT_FALSE(none.coverageNote);
  EXPECT_FALSE(none.sizeCaption);

  struct Qualities {
    Size2 source;
    std::size_t offered;
  };
  for (const Qualities& q :
       {Qualities{{1280, 720}, 1}, Qualities{{2560, 1440}, 2}, Qualities{{3840, 2160}, 3}}) {
    DemoProject p;
    p.sourceSize = q.source;
    EXPECT_EQ(S::make(p).qualities.size(), q.offered) << q.source.width;
    EXPECT_TRUE(S::make(p).sizeCaption);
  }
  DemoProject odd;
  odd.export_.size = {1366, 768};
  EXPECT_FALSE(S::make(odd).quality);

  EXPECT_EQ(S::sizeCaption({1920, 1080}, {3840, 2160}),
            "1920 \u00d7 1080 \u00b7 recorded at 3840 \u00d7 2160");
  EXPECT_EQ(S::sizeCaption({1920, 1080}, {1920, 1080}), "1920 \u00d7 1080");
  // Above what the recording holds: said in the export sheet's words, with the project's own
  // quality offered and lit.
  EXPECT_EQ(S::sizeCaption({1656, 1080}, {604, 394}),
            "1656 \u00d7 1080 \u00b7 scaled up from the 604 \u00d7 394 recording");
  DemoProject window;
  window.sourceSize = {604, 394};
  window.export_.size = {1656, 1080};
  EXPECT_EQ(S::make(window).qualities, (std::vector<CanvasQuality>{CanvasQuality::hd}));
  EXPECT_EQ(S::make(window).quality, CanvasQuality::hd);
  EXPECT_FALSE(S::coverageNote(0.45));
  EXPECT_EQ(*S::coverageNote(0.3),
            "The recording fills 30% of this shape. Add a background or zoom in to fill it.");
  EXPECT_NE(S::coverageNote(0.449)->find("fills 44%"), std::string::npos);

  AppModel& m = modelWithProject();
  change([](DemoProject& p) {
    p.sourceSize = {2880, 1800};
    p.export_.presetID = "web";
    p.export_.fit = ContentFit::fill;
  });
  S::pickAspect(m.document(), CanvasAspect::vertical());
  EXPECT_EQ(project().canvas, (Size2{1080, 1920}));
  EXPECT_EQ(project().export_.size, (Size2{1080, 1920}));
  EXPECT_EQ(project().export_.fit, ContentFit::fit);
  EXPECT_FALSE(project().export_.presetID);
  change([](DemoProject& p) { p.canvas = {1920, 1080}; });
  S::pickAspect(m.document(), CanvasAspect::original());
  EXPECT_EQ(project().canvas, (Size2{1728, 1080}));
  change([](DemoProject& p) {
    p.export_.presetID = "web";
    p.export_.fit = ContentFit::stretch;
  });
  S::pickQuality(m.document(), CanvasQuality::qhd);
  EXPECT_EQ(project().canvas.height, 1440);
  EXPECT_FALSE(project().export_.presetID);
  EXPECT_EQ(project().export_.fit, ContentFit::stretch);
}

TEST_F(InspectorStates, CropTextsAndReset) {
  namespace S = CanvasCropState;
  EXPECT_EQ(S::make(std::nullopt), (S::View{"Whole recording", false}));
  DemoProject p;
  p.sourceCrop = NormalizedRect{0.1, 0, 0.333, 1.0};
  EXPECT_EQ(S::make(p).status, "Keeping 33% \u00d7 100%");
  p.sourceCrop = NormalizedRect{0, 0.2, 0.5, 0.75};
  const auto a = S::make(p);
  p.sourceCrop = NormalizedRect{0.5, 0.25, 0.5, 0.75};
  EXPECT_EQ(S::make(p), a);
  EXPECT_EQ(a.status, "Keeping 50% \u00d7 75%");

  AppModel& m = modelWithProject();
  S::reset(m.document());
  EXPECT_EQ(steps(), 0u);
  change([](DemoProject& d) { d.sourceCrop = NormalizedRect{0, 0, 0.5, 0.5}; });
  S::reset(m.document());
  EXPECT_FALSE(project().sourceCrop);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(InspectorStates, SplitLayout) {
  namespace S = CanvasSplitState;
  AppModel& m = makeModel();
  EXPECT_FALSE(S::make(m.document().project.get()).isSplit);
  S::chooseSplit(m.document(), true);
  EXPECT_FALSE(m.document().project->has_value());

  modelWithProject();
  S::chooseSplit(model->document(), true);
  EXPECT_EQ(project().layout, CanvasLayout::split(SplitArrangement::cameraTop, 0.32));
  EXPECT_TRUE(S::make(model->document().project.get()).showsNoCameraBanner);
  S::chooseSplit(model->document(), true);
  EXPECT_EQ(steps(), 1u);
  change([](DemoProject& p) { p.layout = CanvasLayout::split(SplitArrangement::cameraLeft, 0.45); });
  S::chooseSplit(model->document(), true);
  EXPECT_EQ(project().layout, CanvasLayout::defaultSplit());
  EXPECT_EQ(steps(), 1u);

  change([](DemoProject& p) {
    p.layout = CanvasLayout::split(SplitArrangement::cameraTop, 0.8);
    p.cameraAsset = "camera.mov";
  });
  const auto view = S::make(model->document().project.get());
  EXPECT_EQ(view.cameraSize, 0.6);
  EXPECT_EQ(S::sizeText(view.cameraSize), "60%");
  EXPECT_FALSE(view.showsNoCameraBanner);
  EXPECT_EQ(project().layout.storedCameraFraction(), 0.8);
  S::chooseArrangement(model->document(), SplitArrangement::cameraLeft);
  EXPECT_EQ(project().layout, CanvasLayout::split(SplitArrangement::cameraLeft, 0.6));
  S::cameraSize(model->document()).set(0.25);
  EXPECT_EQ(project().layout, CanvasLayout::split(SplitArrangement::cameraLeft, 0.25));
  S::chooseSplit(model->document(), false);
  EXPECT_EQ(project().layout, CanvasLayout::single());
  S::cameraSize(model->document()).set(0.3);
  EXPECT_EQ(project().layout, CanvasLayout::single());
  EXPECT_EQ(S::arrangementOptions()[0].label, "Camera on top");
}

TEST_F(InspectorStates, FormatPresets) {
  namespace S = CanvasFormatState;
  const auto presets = S::presets();
  ASSERT_EQ(presets.size(), 11u);
  for (const auto& preset : presets) EXPECT_NE(preset.container, ExportContainer::gif);
  EXPECT_EQ(presets.front().name, "YouTube");
  EXPECT_EQ(presets.back().name, "Web");
  EXPECT_FALSE(S::isLit(std::nullopt, presets[0]));
  EXPECT_EQ(S::fit(std::nullopt), ContentFit::fit);
  EXPECT_EQ(S::columns(300, 6), 3);
  EXPECT_EQ(S::columns(90, 6), 1);

  AppModel& m = modelWithProject();
  change([](DemoProject& p) { p.export_.includeWatermark = false; });
  S::apply(m.document(), ExportPreset::tiktok());
  EXPECT_TRUE(S::isLit(m.document().project.get(), ExportPreset::tiktok()));
  EXPECT_EQ(CanvasShapeState::make(m.document().project.get()).quality, CanvasQuality::hd);
  EXPECT_TRUE(CanvasAspect::matching(project().export_.size, 0.02) == CanvasAspect::vertical());
  EXPECT_FALSE(project().export_.includeWatermark);
  EXPECT_TRUE(project().export_.includesAudio);
  S::apply(m.document(), ExportPreset::web());
  EXPECT_FALSE(CanvasShapeState::make(m.document().project.get()).quality);

  S::apply(m.document(), ExportPreset::splitVertical());
  EXPECT_EQ(project().layout, CanvasLayout::defaultSplit());
  EXPECT_EQ(project().export_.fit, ContentFit::fill);
  change([](DemoProject& p) { p.layout = CanvasLayout::split(SplitArrangement::cameraLeft, 0.4); });
  S::apply(m.document(), ExportPreset::splitVertical());
  EXPECT_EQ(project().layout, CanvasLayout::split(SplitArrangement::cameraLeft, 0.4));
  EXPECT_EQ(steps(), 0u);  // nothing differed

  S::chooseFit(m.document(), ContentFit::stretch);
  EXPECT_TRUE(S::isLit(m.document().project.get(), ExportPreset::splitVertical()));
  S::apply(m.document(), ExportPreset::splitVertical());
  EXPECT_EQ(project().export_.fit, ContentFit::fill);
  S::chooseFit(m.document(), ContentFit::stretch);
  CanvasShapeState::pickAspect(m.document(), CanvasAspect::wide());
  EXPECT_EQ(project().export_.fit, ContentFit::fit);
  EXPECT_FALSE(S::isLit(m.document().project.get(), ExportPreset::splitVertical()));
}

TEST_F(InspectorStates, BackgroundSwatchesImagesBlurAndRemove) {
  namespace S = CanvasBackgroundState;
  EXPECT_EQ(S::colourPresets().size(), 11u);
  EXPECT_EQ(S::colourPresets().back().style, BackgroundStyle::none());
  EXPECT_EQ(S::gradientPresets().size(), 7u);
  EXPECT_EQ(S::kFirstTab, BackgroundPreset::Family::gradient);
  EXPECT_EQ(S::tabOptions()[0].label, "Image");
  EXPECT_EQ(S::tabFor(std::nullopt), S::kFirstTab);
  struct Tab {
    BackgroundStyle background;
    BackgroundPreset::Family tab;
  };
  for (const Tab& t :
       {Tab{BackgroundStyle::image("background-beach.jpg", 4), BackgroundPreset::Family::image},
        Tab{BackgroundStyle::solid(RGBAColor{0.2, 0.3, 0.4, 1}), BackgroundPreset::Family::colour},
        Tab{BackgroundStyle::none(), BackgroundPreset::Family::colour},
        Tab{S::gradientPresets()[3].style, BackgroundPreset::Family::gradient}}) {
    DemoProject p;
    p.background = t.background;
    EXPECT_EQ(S::tabFor(p), t.tab) << displayName(t.tab);
  }

  const SystemWallpapers::Item beach(std::filesystem::path("/usr/share/backgrounds/beach.jpg"));
  EXPECT_EQ(S::assetName(beach.url), "background-beach.jpg");
  struct Name {
    const char* stored;
    bool applies;
  };
  for (const Name& n : {Name{"background-beach.jpg", true}, Name{"background-beach-2.jpg", true},
                        Name{"background-beach-17.jpg", true}, Name{"background-beach-1.jpg", false},
                        Name{"background-beach-02.jpg", false}, Name{"background-beach-x.jpg", false},
                        Name{"background-beach.png", false}, Name{"background-beach-2.jpg.png", false},
                        Name{"background-beachy.jpg", false}}) {
    DemoProject p;
    p.background = BackgroundStyle::image(n.stored, 0);
    EXPECT_EQ(S::isApplied(p, beach), n.applies) << n.stored;
  }
  EXPECT_FALSE(S::isApplied(std::nullopt, beach));
  EXPECT_EQ(S::blurText(0), "None");
  EXPECT_EQ(S::blurText(0.4), "None");
  EXPECT_EQ(S::blurText(60), "60");

  AppModel& m = modelWithProject();
  change([](DemoProject& p) { p.background = BackgroundStyle::solid(RGBAColor{0.2, 0.3, 0.4, 1}); });
  for (const auto& preset : S::gradientPresets())
    EXPECT_FALSE(S::isApplied(m.document().project.get(), preset));
  S::blur(m.document()).set(12);
  EXPECT_EQ(steps(), 0u);
  change([](DemoProject& p) { p.background = BackgroundStyle::image("background-beach.jpg", 0); });
  m.document().beginContinuousEdit();
  for (double v : {5.0, 10.0, 20.0}) S::blur(m.document()).set(v);
  m.document().endContinuousEdit();
  EXPECT_EQ(project().background, BackgroundStyle::image("background-beach.jpg", 20));
  EXPECT_EQ(steps(), 1u);
  S::remove(m.document());
  EXPECT_EQ(project().background, BackgroundPreset::all()[2].style);
  EXPECT_TRUE(S::isApplied(m.document().project.get(), BackgroundPreset::all()[2]));
  EXPECT_FALSE(S::currentImage(m.document().project.get()));
}

TEST_F(InspectorStates, ScreenFramesFinishesAndTints) {
  namespace S = CanvasScreenState;
  const auto fallback = S::make(std::nullopt);
  EXPECT_TRUE(fallback.showsInset);
  EXPECT_FALSE(fallback.showsInsetColour);
  EXPECT_EQ(S::insetText(0), "Off");
  EXPECT_EQ(S::insetText(0.01), "1.0%");
  EXPECT_EQ(S::frameOptions()[1].label, "Browser \u2014 Light");
  EXPECT_EQ(S::finishOptions().back().label, "Custom");
  EXPECT_EQ(S::finishOptions().back().value, -1);

  AppModel& m = modelWithProject();
  FieldBindings::screen(m.document(), &ScreenStyle::inset).set(0.01);
  EXPECT_TRUE(S::make(m.document().project.get()).showsInsetColour);
  FieldBindings::screen(m.document(), &ScreenStyle::frame).set(DeviceFrame::browserDark);
  auto view = S::make(m.document().project.get());
  EXPECT_FALSE(view.showsInset || view.showsInsetColour || view.showsFinish);

  FieldBindings::screen(m.document(), &ScreenStyle::frame).set(DeviceFrame::macbook);
  view = S::make(m.document().project.get());
  EXPECT_TRUE(view.showsFinish);
  EXPECT_FALSE(view.showsTintWell);
  EXPECT_EQ(view.finish, 0);
  const std::size_t before = steps();
  S::finish(m.document()).set(S::kCustomFinish);
  EXPECT_EQ(project().screen.frameTint, S::kCustomGrey);
  EXPECT_EQ(S::make(m.document().project.get()).finish, S::kCustomFinish);
  S::finish(m.document()).set(1);
  EXPECT_EQ(S::make(m.document().project.get()).finish, 1);
  const std::size_t afterSilver = steps();
  S::finish(m.document()).set(S::kCustomFinish);
  EXPECT_EQ(steps(), afterSilver);
  EXPECT_EQ(S::make(m.document().project.get()).finish, 1);
  EXPECT_EQ(afterSilver, before + 2);
  S::frameTint(m.document()).set(RGBAColor{0.84, 0.85, 0.861, 1});
  EXPECT_EQ(S::make(m.document().project.get()).finish, S::kCustomFinish);
  S::finish(m.document()).set(0);
  EXPECT_FALSE(project().screen.frameTint);
  EXPECT_FALSE(S::make(m.document().project.get()).showsTintWell);
}

TEST(InspectorRouting, ChoosesThePanelAndHandlesToolChanges) {
  using namespace InspectorRouting;
  const UUID id = UUID::random();
  EXPECT_EQ(choose(EditorSelection::clip(id), EditorTool::audio), (Choice{Inspector::clip, id}));
  EXPECT_EQ(choose(EditorSelection::zoom(id), EditorTool::cursor).inspector, Inspector::cursor);
  EXPECT_EQ(choose(EditorSelection::none(), EditorTool::background).inspector, Inspector::canvas);
  EXPECT_EQ(choose(EditorSelection::overlay(id), EditorTool::polish).inspector, Inspector::polish);
  EXPECT_EQ(title(Inspector::polish), "Auto Polish");

  EXPECT_EQ(toolChanged(std::nullopt, EditorTool::cursor, EditorSelection::clip(id)), ToolChange{});
  EXPECT_EQ(toolChanged(EditorTool::cursor, EditorTool::cursor, EditorSelection::clip(id)), ToolChange{});
  EXPECT_EQ(toolChanged(EditorTool::cursor, EditorTool::zoom, EditorSelection::clip(id)),
            (ToolChange{true, true}));
  EXPECT_EQ(toolChanged(EditorTool::cursor, EditorTool::background, EditorSelection::zoom(id)),
            (ToolChange{false, true}));
}

}  // namespace vx::inspector_state_tests
