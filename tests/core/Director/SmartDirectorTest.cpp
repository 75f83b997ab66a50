#include "core/Director/SmartDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Director/SilenceDetection.h"
#include "core/Director/TimelineMapping.h"
#include "core/Project/DemoProject.h"

namespace vx {
namespace {

VideoClip clip(double start, double sourceStart, double duration) {
  return VideoClip(UUID::random(), "recording.mov", start, sourceStart, duration, 1, 0, false);
}

ClickEvent clickAt(double t, UnitPoint2 p) { return ClickEvent(UUID::random(), t, p, MouseButton::left); }

KeystrokeEvent shortcutAt(double t) { return KeystrokeEvent(UUID::random(), t, {"⌘", "K"}, true); }

// A 20 s recording shown whole: a wandering pointer, clicks, shortcuts, a quiet stretch of the
// microphone from 11 s to 16 s, a microphone and a music track, a camera and a voiceover line.
DemoProject recordedProject() {
  DemoProject p;
  p.mode = DemoMode::desktopApp;
  p.timeline = Timeline({clip(0, 0, 20)});
  p.metadata.duration = 20;
  std::vector<CursorSample> samples;
  for (int i = 0; i < 600; ++i) {
    const double t = i / 60.0;
    samples.push_back({t, {0.5 + 0.1 * std::sin(t), 0.5 + 0.1 * std::cos(3 * t)}});
  }
  p.metadata.cursorSamples = samples;
  p.metadata.clicks = {clickAt(2, {0.5, 0.5}), clickAt(8, {0.3, 0.4})};
  p.metadata.keystrokes = {shortcutAt(1), shortcutAt(1.3), shortcutAt(1.6), shortcutAt(9)};
  std::vector<float> levels(200, 0.2f);
  for (int i = 110; i < 160; ++i) levels[i] = 0.001f;
  p.metadata.micLevels = levels;
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone),
                   AudioTrack(UUID::random(), AudioRole::music),
                   AudioTrack(UUID::random(), AudioRole::system)};
  p.camera.isEnabled = true;
  p.camera.placement = CameraPlacement::topLeft;
  p.background = BackgroundStyle::none();
  VoiceoverPlan plan;
  VoiceoverSegment line = VoiceoverSegment::line("Open  the\nproject");
  line.start = 3;
  plan.segments = {line};
  p.voiceover = plan;
  return p;
}

SmartDirector everythingOn(DemoMode mode = DemoMode::desktopApp) {
  SmartDirector d;
  d.mode = mode;
  d.settings.removeSilence = true;
  d.settings.captions = true;
  d.settings.keystrokeOverlays = true;
  return d;
}

// The project with the ids that every run makes afresh cleared, to compare runs.
DemoProject withoutFreshIDs(DemoProject p) {
  for (ZoomEvent& z : p.zoomEvents) z.id = {};
  for (Overlay& o : p.overlays) o.id = {};
  for (SilenceSpan& s : p.silences) s.id = {};
  std::vector<CaptionCue> cues = p.captions.cues;
  for (CaptionCue& c : cues) c.id = {};
  p.captions.cues = cues;
  return p;
}

TEST(SmartDirector, PolishTwiceEqualsPolishOnce) {
  for (DemoMode mode : {DemoMode::desktopApp, DemoMode::website, DemoMode::plain}) {
    DemoProject once = recordedProject();
    const DirectorReport first = everythingOn(mode).polish(once);
    DemoProject twice = once;
    const DirectorReport second = everythingOn(mode).polish(twice);
    EXPECT_EQ(first, second);
    EXPECT_EQ(withoutFreshIDs(once), withoutFreshIDs(twice)) << rawValue(mode);
  }
}

TEST(SmartDirector, PolishReportsWhatItDid) {
  const DemoProject recorded = recordedProject();
  DemoProject p = recorded;
  const DirectorReport report = everythingOn().polish(p);
  EXPECT_EQ(report.clicksDetected, 2);
  EXPECT_EQ(report.cursorSamplesSmoothed, 600);
  EXPECT_EQ(report.zoomsAdded, static_cast<std::int64_t>(p.zoomEvents.size()));
  EXPECT_GE(report.zoomsAdded, 1);
  EXPECT_EQ(report.silencesFound, 1);
  EXPECT_EQ(report.overlaysAdded, 3);
  EXPECT_EQ(report.captionCues, 1);
  EXPECT_FALSE(report.silenceSkippedWithoutMicrophone);
  EXPECT_EQ(report.summaryLines().size(), 6u);

  EXPECT_EQ(p.metadata.rawCursorSamples, recorded.metadata.cursorSamples);
  EXPECT_NE(p.metadata.cursorSamples, p.metadata.rawCursorSamples);
  EXPECT_EQ(p.screen, SmartDirector::screenStyle(DemoMode::desktopApp));
  EXPECT_EQ(p.background, DemoProject::defaultBackground());
  EXPECT_TRUE(p.audioTracks[0].noiseReduction && p.audioTracks[0].voiceClarity && p.audioTracks[0].normalize);
  EXPECT_EQ(p.audioTracks[1].duckedBy, AudioRole::voiceover);
  EXPECT_FALSE(p.audioTracks[1].noiseReduction);
  EXPECT_EQ(p.audioTracks[2], recorded.audioTracks[2]);
  EXPECT_TRUE(p.camera.avoidsContent);
  EXPECT_TRUE(p.captions.isEnabled);
  ASSERT_EQ(p.captions.cues.size(), 1u);
  EXPECT_TRUE(p.captions.cues[0].isAutomatic);
  // Three words, two of the separators doubled up: 3 ÷ 2.7 s.
  EXPECT_NEAR(p.captions.cues[0].duration, 3 / 2.7, 1e-9);
  EXPECT_TRUE(std::ranges::is_sorted(p.zoomEvents, {}, &ZoomEvent::start));
}

TEST(SmartDirector, MomentsOfWorkTakenFromThePicturesZoomLikeClicksButAreNoClicks) {
  DemoProject clicked = recordedProject();
  DemoProject inferred = clicked;
  std::vector<ClickEvent> moments = inferred.metadata.clicks.get();
  for (ClickEvent& moment : moments) moment.isInferred = true;
  inferred.metadata.clicks = moments;
  const DirectorReport fromClicks = SmartDirector{}.polish(clicked);
  const DirectorReport fromMoments = SmartDirector{}.polish(inferred);
  EXPECT_EQ(withoutFreshIDs(inferred).zoomEvents, withoutFreshIDs(clicked).zoomEvents);
  EXPECT_GE(fromMoments.zoomsAdded, 1);
  EXPECT_EQ(fromMoments.clicksDetected, 0);
  EXPECT_EQ(fromClicks.clicksDetected, 2);
  for (const std::string& line : fromMoments.summaryLines())
    EXPECT_EQ(line.find("click"), std::string::npos) << line;
}

TEST(SmartDirector, HandMadeItemsSurvive) {
  DemoProject p = recordedProject();
  ZoomEvent handZoom(UUID::random(), 1, 2, 0.5, 0.5, {0.2, 0.2}, 2, Easing::smooth, 0.3, false, false,
                     ZoomStyle::camera, 0.17, "mine");
  const Overlay handOverlay(UUID::random(), OverlayKind::callout("Look"), 4, 2, {0.5, 0.5}, 0.04,
                            RGBAColor::white(), std::nullopt, OverlayAnimation::fade, OverlayAnimation::fade,
                            0.3, false);
  const CaptionCue handCue(UUID::random(), 0, 2, "Welcome", {});
  p.zoomEvents = {handZoom};
  p.overlays = {handOverlay};
  p.captions.cues = {handCue};

  SmartDirector noBlur = everythingOn();
  noBlur.settings.motionBlur = false;
  for (int run = 0; run < 2; ++run) {
    const DirectorReport report = noBlur.polish(p);
    EXPECT_EQ(report.captionCues, 0);
  }
  EXPECT_EQ(std::ranges::count(p.zoomEvents, handZoom), 1);
  EXPECT_EQ(std::ranges::count(p.overlays, handOverlay), 1);
  EXPECT_EQ(p.captions.cues, std::vector<CaptionCue>{handCue});
  for (const ZoomEvent& z : p.zoomEvents) {
    if (!z.isAutomatic) continue;
    EXPECT_FALSE(z.range().intersects(handZoom.range()));
    EXPECT_EQ(z.motionBlur, 0);
  }
}

TEST(SmartDirector, CaptionsReplaceOnlyCuesOfAnEarlierRun) {
  DemoProject p = recordedProject();
  CaptionCue earlier(UUID::random(), 10, 2, "Old line", {});
  earlier.isAutomatic = true;
  p.captions.cues = {earlier, earlier};
  SmartDirector d;
  d.settings.captions = true;
  EXPECT_EQ(d.polish(p).captionCues, 1);
  ASSERT_EQ(p.captions.cues.size(), 1u);
  EXPECT_EQ(p.captions.cues[0].text, "Open the project");

  // Without a voiceover the captions stay as they are.
  p.voiceover.reset();
  const CaptionTrack before = p.captions;
  EXPECT_EQ(d.polish(p).captionCues, 0);
  EXPECT_EQ(p.captions, before);
}

TEST(SmartDirector, SilencesAreFoundInRecordingTimeAndPlacedOnTheTimeline) {
  DemoProject p = recordedProject();
  // Source 8–10 was cut, and so was source 13–14, which lies inside the quiet stretch.
  p.timeline = Timeline({clip(0, 0, 8), clip(8, 10, 3), clip(11, 14, 6)});
  SmartDirector d;
  d.settings.removeSilence = true;
  const DirectorReport report = d.polish(p);

  const SilenceDetector detector{0.018f, 1.2, 0.25, 0.1};
  const auto inRecording = detector.detect(recordedProject().metadata, 20);
  ASSERT_EQ(inRecording.size(), 1u);
  const double from = inRecording[0].start, to = inRecording[0].range().end();
  // 11.125…15.875 in the recording: before the cut 11.125…13 plays from 9.125, after it 14…15.875
  // from 11; the two pieces meet across the cut.
  ASSERT_EQ(p.silences.size(), 1u);
  EXPECT_NEAR(p.silences[0].start, from - 2, 1e-9);
  EXPECT_NEAR(p.silences[0].range().end(), to - 3, 1e-9);
  EXPECT_TRUE(p.silences[0].isRemoved);
  EXPECT_EQ(report.silencesFound, 1);
  EXPECT_NEAR(report.silenceSecondsRemovable, (to - from) - 1, 1e-9);

  // Reordered clips keep the pieces apart.
  p.timeline = Timeline({clip(0, 14, 6), clip(6, 0, 13)});
  EXPECT_EQ(d.polish(p).silencesFound, 2);
  EXPECT_NEAR(p.silences[0].start, 0, 1e-9);
  EXPECT_NEAR(p.silences[1].start, 6 + from, 1e-9);
}

TEST(SmartDirector, NoMicrophoneLevelsIsNoSilence) {
  DemoProject p = recordedProject();
  p.metadata.micLevels = {};
  const SilenceSpan kept{UUID::random(), 1, 2, true};
  p.silences = {kept};
  SmartDirector d;
  d.settings.removeSilence = true;
  const DirectorReport report = d.polish(p);
  EXPECT_TRUE(report.silenceSkippedWithoutMicrophone);
  EXPECT_EQ(report.silencesFound, 0);
  EXPECT_EQ(p.silences, std::vector<SilenceSpan>{kept});
  const std::vector<std::string> lines = report.summaryLines();
  EXPECT_EQ(std::ranges::count(lines, std::string("Skipped silence detection: no microphone levels")), 1);
}

TEST(SmartDirector, CursorPathEdgeCases) {
  DemoProject p = recordedProject();
  const auto recorded = p.metadata.cursorSamples;
  p.cursor.smoothing = 0;
  EXPECT_EQ(SmartDirector{}.polish(p).cursorSamplesSmoothed, 600);
  EXPECT_EQ(p.metadata.cursorSamples, recorded);

  // Smoothed once, then polished with smoothing off: back to the recorded path.
  p = recordedProject();
  SmartDirector{}.polish(p);
  ASSERT_NE(p.metadata.cursorSamples, recorded);
  SmartDirector off;
  off.settings.cursorSmoothing = false;
  EXPECT_EQ(off.polish(p).cursorSamplesSmoothed, 0);
  EXPECT_EQ(p.metadata.cursorSamples, recorded);
  EXPECT_EQ(p.metadata.rawCursorSamples, recorded);

  p = recordedProject();
  p.metadata.cursorSamples = {};
  const DirectorReport none = SmartDirector{}.polish(p);
  EXPECT_FALSE(p.metadata.rawCursorSamples);
  EXPECT_EQ(none.cursorSamplesSmoothed, 0);
  EXPECT_EQ(std::ranges::count(none.summaryLines(), std::string("Smoothed cursor path")), 0);
}

TEST(SmartDirector, LookAndCursorPasses) {
  DemoProject p = recordedProject();
  SmartDirector plain;
  plain.mode = DemoMode::plain;
  EXPECT_EQ(plain.polish(p).zoomsAdded, 0);
  EXPECT_TRUE(p.zoomEvents.empty());
  EXPECT_EQ(p.screen, ScreenStyle::flat());

  p = recordedProject();
  p.background = BackgroundStyle::solid({0.1, 0.2, 0.3, 1});
  p.cursor.clickEffect = ClickEffect::pulse;
  p.cursor.isVisible = false;
  p.camera.isEnabled = false;
  SmartDirector{}.polish(p);
  EXPECT_EQ(p.background, BackgroundStyle::solid({0.1, 0.2, 0.3, 1}));
  EXPECT_EQ(p.cursor.clickEffect, ClickEffect::pulse);
  EXPECT_TRUE(p.cursor.isVisible);
  EXPECT_EQ(p.camera.placement, CameraPlacement::topLeft);

  p.cursor.clickEffect = ClickEffect::none;
  SmartDirector{}.polish(p);
  EXPECT_EQ(p.cursor.clickEffect, ClickEffect::ripple);
  SmartDirector noHighlights;
  noHighlights.settings.clickHighlights = false;
  p.cursor.isVisible = false;
  noHighlights.polish(p);
  EXPECT_EQ(p.cursor.clickEffect, ClickEffect::none);
  EXPECT_FALSE(p.cursor.isVisible);
}

TEST(SmartDirector, ScreenStylePerMode) {
  struct Case {
    DemoMode mode;
    double padding, cornerRadius, shadowRadius, shadowOpacity;
    DeviceFrame frame;
  };
  for (const Case& c :
       std::vector<Case>{{DemoMode::website, 0.06, 0.01, 0.04, 0.42, DeviceFrame::browserLight},
                         {DemoMode::desktopApp, 0.055, 0.014, 0.038, 0.4, DeviceFrame::none},
                         {DemoMode::mobileApp, 0.09, 0.05, 0.05, 0.45, DeviceFrame::iphone},
                         {DemoMode::dashboard, 0.045, 0.01, 0.03, 0.32, DeviceFrame::none},
                         {DemoMode::terminal, 0.05, 0.016, 0.045, 0.5, DeviceFrame::none}}) {
    const ScreenStyle s = SmartDirector::screenStyle(c.mode);
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_EQ(s.cornerRadius, c.cornerRadius);
    EXPECT_EQ(s.shadowRadius, c.shadowRadius);
    EXPECT_EQ(s.shadowOpacity, c.shadowOpacity);
    EXPECT_EQ(s.frame, c.frame);
    EXPECT_EQ(s.shadowOffsetY, 0.012);
    EXPECT_EQ(s.borderWidth, 0.0008);
    EXPECT_EQ(s.borderColor, (RGBAColor{1, 1, 1, 0.12}));
    EXPECT_EQ(s.inset, 0);
    EXPECT_EQ(s.insetColor, RGBAColor::white());
    EXPECT_FALSE(s.frameTint);
  }
  EXPECT_EQ(SmartDirector::screenStyle(DemoMode::plain), ScreenStyle::flat());
}

TEST(SmartDirector, CameraGoesToTheQuietestCorner) {
  const auto placementFor = [](std::vector<UnitPoint2> points) {
    RecordingMetadata meta(10);
    std::vector<CursorSample> samples;
    for (UnitPoint2 p : points) samples.push_back({0, p});
    meta.cursorSamples = samples;
    return SmartDirector::bestCameraPlacement(meta);
  };
  EXPECT_EQ(placementFor({}), CameraPlacement::bottomRight);
  EXPECT_EQ(placementFor({{0.7, 0.8}, {0.9, 0.6}}), CameraPlacement::bottomLeft);
  EXPECT_EQ(placementFor({{0.2, 0.2}, {0.7, 0.2}, {0.2, 0.7}, {0.7, 0.7}}), CameraPlacement::bottomRight);
  EXPECT_EQ(placementFor({{0.7, 0.7}, {0.2, 0.7}}), CameraPlacement::topRight);
  EXPECT_EQ(placementFor({{0.7, 0.7}, {0.2, 0.7}, {0.7, 0.2}}), CameraPlacement::topLeft);
  // Not a number counts as the far half: bottom right is busy.
  EXPECT_EQ(placementFor({{std::nan(""), std::nan("")}}), CameraPlacement::bottomLeft);

  RecordingMetadata clicksOnly(10);
  clicksOnly.clicks = {clickAt(1, {0.8, 0.8})};
  EXPECT_EQ(SmartDirector::bestCameraPlacement(clicksOnly), CameraPlacement::bottomLeft);
}

TEST(SmartDirector, KeycapsForShortcutsHalfASecondApart) {
  RecordingMetadata meta(10);
  meta.keystrokes = {shortcutAt(1.0), shortcutAt(1.3), KeystrokeEvent(UUID::random(), 1.4, {"a"}, false),
                     shortcutAt(1.6), shortcutAt(2.1)};
  const auto overlays = SmartDirector{}.keystrokeOverlays(meta);
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0].start, 1.0);
  EXPECT_EQ(overlays[1].start, 1.6);
  const Overlay& o = overlays[0];
  EXPECT_EQ(o.kind, OverlayKind::keycap({"⌘", "K"}));
  EXPECT_EQ(o.duration, 1.3);
  EXPECT_EQ(o.position, UnitPoint2(0.5, 0.9));
  EXPECT_EQ(o.fontSize, 0.05);
  EXPECT_EQ(o.color, RGBAColor::white());
  EXPECT_EQ(o.backgroundColor, (RGBAColor{0, 0, 0, 0.55}));
  EXPECT_EQ(o.animationIn, OverlayAnimation::scale);
  EXPECT_EQ(o.animationOut, OverlayAnimation::fade);
  EXPECT_EQ(o.animationDuration, 0.35);
  EXPECT_TRUE(o.isAutomatic);
  EXPECT_NE(overlays[0].id, overlays[1].id);
}

TEST(SmartDirector, ClicksThatNoClipPlaysGetNoZoom) {
  DemoProject p = recordedProject();
  // The recording's first 5 s were trimmed away: the click at 2 s is gone, the one at 8 s plays at 3 s.
  p.timeline = Timeline({clip(0, 5, 15)});
  SmartDirector d;
  d.settings.zoomFollowsCursor = false;
  d.polish(p);
  ASSERT_EQ(p.zoomEvents.size(), 1u);
  EXPECT_NEAR(p.zoomEvents[0].start, 3 - 0.45, 1e-9);
}

TEST(SmartDirector, AutoZoomReplacesOnlyAutomaticZooms) {
  DemoProject p = recordedProject();
  ZoomEvent hand(UUID::random(), 15, 2, 0.5, 0.5, {0.5, 0.5}, 2, Easing::smooth, 0.3, false, false,
                 ZoomStyle::camera, 0.17, std::nullopt);
  p.zoomEvents = {hand};
  SmartDirector d;
  d.settings.smartZoom = false;  // not consulted here
  d.settings.motionBlur = false;
  const std::int64_t added = d.autoZoom(p);
  EXPECT_GE(added, 1);
  EXPECT_EQ(p.zoomEvents.size(), static_cast<std::size_t>(added) + 1);
  EXPECT_EQ(d.autoZoom(p), added);
  EXPECT_EQ(p.zoomEvents.size(), static_cast<std::size_t>(added) + 1);
  EXPECT_EQ(std::ranges::count(p.zoomEvents, hand), 1);
  for (const ZoomEvent& z : p.zoomEvents) {
    if (z.isAutomatic) {
      EXPECT_EQ(z.motionBlur, 0);
    }
  }
  EXPECT_TRUE(std::ranges::is_sorted(p.zoomEvents, {}, &ZoomEvent::start));

  d.mode = DemoMode::plain;
  EXPECT_EQ(d.autoZoom(p), 0);
  EXPECT_EQ(p.zoomEvents, std::vector<ZoomEvent>{hand});
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(SmartDirector, AutomaticCuesKeepTheirMarkInTheDocument) {
  CaptionCue cue(UUID::random(), 1, 2, "Hi", {});
  const std::string handMade = encodeJSON(cue).value();
  EXPECT_EQ(handMade.find("isAutomatic"), std::string::npos);
  cue.isAutomatic = true;
  const auto back = decodeJSON<CaptionCue>(encodeJSON(cue).value());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, cue);
  EXPECT_FALSE(decodeJSON<CaptionCue>(handMade)->isAutomatic);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(SmartDirector, SilencesTheUserKeptStay) {
  DemoProject p = recordedProject();
  SmartDirector d;
  d.settings.removeSilence = true;
  d.polish(p);
  ASSERT_EQ(p.silences.size(), 1u);
  // The user keeps the pause, and adds one of their own elsewhere.
  p.silences[0].isRemoved = false;
  const SilenceSpan userKept = p.silences[0];
  const SilenceSpan unmarked{UUID::random(), 3, 1, false};
  p.silences.push_back(unmarked);

  const DirectorReport again = d.polish(p);
  EXPECT_EQ(again.silencesFound, 0);
  EXPECT_EQ(again.silenceSecondsRemovable, 0);
  EXPECT_EQ(p.silences, (std::vector<SilenceSpan>{unmarked, userKept}));
}

}  // namespace
}  // namespace vx
