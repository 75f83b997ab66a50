#include <gtest/gtest.h>

#include "app/Inspectors/AudioInspectorState.h"
#include "app/Inspectors/CameraBubbleState.h"
#include "app/Inspectors/CameraEffectsState.h"
#include "app/Inspectors/CameraInspectorState.h"
#include "app/Inspectors/CameraSwitchingState.h"
#include "app/Inspectors/PrivacyInspectorState.h"
#include "app/Inspectors/TextInspectorState.h"
#include "app/Panels/AutoRedactPanelState.h"
#include "appmodel/CameraDirection.h"
#include "appmodel/EditorSelection.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionScanInfo.h"
#include "core/Project/DemoProject.h"
#include "tests/app/Inspectors/InspectorProjects.h"

namespace vx::CameraTextPrivacyAudioStatesTests {

DemoProject withCamera() {
  DemoProject p = testing::demoRecording("Camera");
  p.cameraAsset = "camera.mov";
  return p;
}

TitleCard introOf(double seconds) {
  return TitleCard("Hello", "", seconds, RGBAColor{0, 0, 0, 1}, RGBAColor::white(), 0.1,
                   OverlayAnimation::fade);
}

TEST(CameraInspectorStates, SectionsFollowTheCameraTrack) {
  using S = CameraInspectorState::Sections;
  EXPECT_EQ(CameraInspectorState::sections(std::nullopt), (S{false, true, false, false, false, false}));
  EXPECT_EQ(CameraInspectorState::sections(testing::demoRecording("No camera")),
            (S{false, true, false, false, false, false}));
  EXPECT_EQ(CameraInspectorState::sections(withCamera()), (S{true, true, true, true, true, true}));

  const auto none = CameraInspectorState::layout(std::nullopt);
  EXPECT_TRUE(none.showsNoCamera);
  EXPECT_FALSE(none.showsTiles);
  EXPECT_EQ(none.base, SceneLayout::screenOnly);
  EXPECT_EQ(none.hint, "Applies to the whole video.");
  EXPECT_FALSE(CameraInspectorState::layout(testing::demoRecording("No camera")).showsTiles);
  EXPECT_TRUE(CameraInspectorState::layout(withCamera()).showsTiles);
  EXPECT_EQ(CameraInspectorState::layoutHint(3),
            "Starts in this layout and changes 3× part-way. Pick a layout to use one for the whole video.");
}

TEST(CameraInspectorStates, DirectorRunLineAndResult) {
  CameraDirection last;
  last.notes = {"No transcript", "No beat labels"};
  const auto running =
      CameraInspectorState::director(withCamera(), std::string("Reading faces"), std::nullopt, last);
  EXPECT_TRUE(running.running);
  EXPECT_EQ(running.stage, "Reading faces");
  EXPECT_FALSE(running.progress);
  EXPECT_FALSE(running.resultSummary);  // hidden while a job runs

  const auto idle = CameraInspectorState::director(withCamera(), std::nullopt, std::nullopt, last);
  EXPECT_FALSE(idle.running);
  EXPECT_EQ(idle.resultSummary, last.summary());
  EXPECT_EQ(idle.resultNotes, "No transcript · No beat labels");
  EXPECT_EQ(idle.description, "Face for the hook and the ask, full-screen product for the demo.");

  last.notes.clear();
  EXPECT_FALSE(CameraInspectorState::director(withCamera(), std::nullopt, std::nullopt, last).resultNotes);
  EXPECT_EQ(
      CameraInspectorState::director(std::nullopt, std::nullopt, std::nullopt, std::nullopt).description, "");
}

TEST(CameraInspectorStates, GlyphGeometry) {
  struct Case {
    double w, h, boxW, boxH;
  };
  for (const Case& c : {Case{40, 30, 32, 18}, Case{80, 30, 160.0 / 3, 30}}) {
    const auto box = LayoutGlyph::box(c.w, c.h);
    EXPECT_NEAR(box.width, c.boxW, 1e-9);
    EXPECT_NEAR(box.height, c.boxH, 1e-9);
    EXPECT_NEAR(box.x + box.width / 2, c.w / 2, 1e-9);
  }
  const auto overlay = LayoutGlyph::shapes(SceneLayout::overlay, 80, 30);
  ASSERT_EQ(overlay.size(), 2u);
  EXPECT_TRUE(overlay[1].circle && overlay[1].camera);
  EXPECT_NEAR(overlay[1].box.width, 0.42 * 30, 1e-9);
  EXPECT_NEAR(overlay[1].box.x + overlay[1].box.width, overlay[0].box.x + overlay[0].box.width - 2, 1e-9);
  const auto split = LayoutGlyph::shapes(SceneLayout::split, 80, 30);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_NEAR(split[1].box.width, 0.36 * 160.0 / 3, 1e-9);
  EXPECT_NEAR(split[0].box.width + 2 + split[1].box.width, 160.0 / 3, 1e-9);
  EXPECT_EQ(LayoutGlyph::shapes(SceneLayout::cameraOnly, 40, 30).front().camera, true);
}

TEST(CameraInspectorStates, CueAndMoveRowsUseTheTimelineAndSeekWithTheIntro) {
  DemoProject p = withCamera();
  p.intro = introOf(2);
  LayoutCue cue(UUID::random(), 31.5, SceneLayout::split, true, std::nullopt);
  p.layoutCues = {cue};
  p.cameraMoves = {CameraMove(UUID::random(), 12, CameraPlacement::topLeft, UnitPoint2{0.2, 0.3}, true)};

  const auto s = CameraSwitchingState::switching(p, 6, false);
  EXPECT_TRUE(s.showsPanel);  // cues keep it open
  EXPECT_EQ(s.addLabel, "Change layout at 0:04");
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].time, "0:31");
  EXPECT_NEAR(s.rows[0].seekTo, 31.5 + 0.6 + 2, 1e-9);
  EXPECT_EQ(CameraSwitchingState::timeLabel(61.5), "1:01");
  EXPECT_EQ(s.rows[0].help, "Placed by the AI director");

  const auto m = CameraSwitchingState::moves(p, 47, false);
  EXPECT_EQ(m.addLabel, "Move camera at 0:45");
  EXPECT_EQ(CameraSwitchingState::timeLabel(75), "1:15");
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_EQ(m.rows[0].time, "0:12");
  EXPECT_NEAR(m.rows[0].seekTo, 12.5 + 2, 1e-9);
  EXPECT_TRUE(m.rows[0].dragged && m.rows[0].automatic);
  EXPECT_EQ(CameraSwitchingState::placementOptions(true)[1].label, "Bottom Right ·");
  EXPECT_EQ(CameraSwitchingState::placementOptions()[1].label, "Bottom Right");

  DemoProject empty = withCamera();
  EXPECT_FALSE(CameraSwitchingState::switching(empty, 0, false).showsPanel);
  EXPECT_TRUE(CameraSwitchingState::switching(empty, 0, true).showsPanel);
  EXPECT_FALSE(CameraSwitchingState::moves(empty, 0, false).showsPanel);
  EXPECT_EQ(CameraSwitchingState::transitionNote(), "Each change animates over 0.6 s.");
  // A cue near the end seeks no further than the end.
  empty.layoutCues = {LayoutCue(UUID::random(), 59.8, SceneLayout::overlay, false, std::nullopt)};
  EXPECT_NEAR(CameraSwitchingState::switching(empty, 0, false).rows[0].seekTo, empty.timeline.duration(),
              1e-9);
}

TEST(CameraInspectorStates, BubbleReadoutsAndStates) {
  EXPECT_EQ(CameraBubbleState::sizeText(0.22), "22%");
  EXPECT_EQ(CameraBubbleState::paddingText(0.035), "3.5%");
  EXPECT_EQ(CameraBubbleState::borderText(0.004), "0.40%");
  struct Timing {
    double v;
    const char* text;
  };
  for (const Timing& t :
       {Timing{0.004, "In sync"}, Timing{0.01, "+0.01s"}, Timing{0.5, "+0.50s"}, Timing{-1.25, "-1.25s"}})
    EXPECT_EQ(CameraBubbleState::timingText(t.v), t.text) << t.v;
  EXPECT_DOUBLE_EQ(CameraBubbleState::roundedTiming(0.125), 0.13);
  EXPECT_DOUBLE_EQ(CameraBubbleState::roundedTiming(-0.125), -0.13);

  DemoProject p = withCamera();
  p.camera.cutout = true;
  p.camera.position = UnitPoint2{0.3, 0.3};
  p.cameraMoves = {CameraMove(UUID::random(), 3, CameraPlacement::top)};
  const auto v = CameraBubbleState::make(p);
  EXPECT_FALSE(v.shapeEnabled);
  EXPECT_TRUE(v.showsCustomSpot);
  EXPECT_FALSE(v.smartFramingEnabled);
  EXPECT_EQ(v.smartFramingSubtitle, "Off while you position the camera along the timeline");
  EXPECT_EQ(CameraBubbleState::make(std::nullopt).smartFramingSubtitle,
            "Slide out of the way of the cursor, zooms and the loupe");
}

TEST(CameraInspectorStates, EffectsRowsAndTheLookMenu) {
  DemoProject p = withCamera();
  auto v = CameraEffectsState::make(p, std::nullopt);
  EXPECT_FALSE(v.showsStrength);
  EXPECT_FALSE(v.hideWhenSilentEnabled);
  EXPECT_EQ(v.hideWhenSilentSubtitle, "Needs a microphone recording");
  EXPECT_FALSE(v.showsFaceZoom);
  p.metadata.micLevels = std::vector<float>{0.1f, 0.4f};
  p.camera.look = CameraLook::warm;
  p.camera.tracksFace = true;
  v = CameraEffectsState::make(p, 0.25);
  EXPECT_TRUE(v.showsStrength && v.hideWhenSilentEnabled && v.showsFaceZoom && v.showsAnalysis);
  EXPECT_EQ(v.lookLabel, "Warm");

  auto menu = CameraEffectsState::lookMenu(p);
  ASSERT_EQ(menu.size(), 13u);
  EXPECT_EQ(menu.back().label, "Load a .cube LUT…");
  p.camera.lutAsset = "camera-look-0A1B2C3D.cube";
  menu = CameraEffectsState::lookMenu(p);
  ASSERT_EQ(menu.size(), 14u);
  EXPECT_EQ(menu[12].label, "Your LUT");

  struct Sharpen {
    double v;
    const char* text;
  };
  for (const Sharpen& s : {Sharpen{0.005, "Off"}, Sharpen{0.01, "1%"}, Sharpen{0.25, "25%"}})
    EXPECT_EQ(CameraEffectsState::sharpenText(s.v), s.text);
  EXPECT_EQ(CameraEffectsState::faceZoomText(1.4), "1.4×");
  EXPECT_EQ(std::string(CameraEffectsState::kCutoutSubtitle),
            "Remove the background behind you — done on this computer");
}

TEST(CameraInspectorStates, CropRoundTrips) {
  using CameraCrop::Control;
  EXPECT_EQ(CameraCrop::control(CameraSettings::fullCrop()), (Control{1, 0.5, 0.5}));
  const auto zoomed = CameraCrop::crop({2, 0.5, 0.5});
  EXPECT_EQ(zoomed, (NormalizedRect{0.25, 0.25, 0.5, 0.5}));
  const auto left = CameraCrop::crop({2, 0, 0.5});
  EXPECT_DOUBLE_EQ(left.x, 0);
  EXPECT_DOUBLE_EQ(CameraCrop::control(left).x, 0.25);
  const auto far = CameraCrop::crop({3, 0.9, 0.5});
  EXPECT_NEAR(far.x, 2.0 / 3, 1e-12);
  EXPECT_NEAR(CameraCrop::control(far).x, 5.0 / 6, 1e-12);
  EXPECT_EQ(CameraCrop::crop({1, 0.1, 0.9}), CameraSettings::fullCrop());
  EXPECT_NEAR(CameraCrop::control({0.5, 0.5, 0.004, 0.004}).zoom, 100, 1e-9);
  // A zoom below 1 counts as 1.
  EXPECT_EQ(CameraCrop::crop({0.5, 0.5, 0.5}), CameraSettings::fullCrop());
}

TEST(TextInspectorStates, NewOverlaysAndCards) {
  const Overlay title =
      TextInspectorState::newOverlay(TextInspectorState::AddKind::title, "Introducing Vexmara", 4.2);
  EXPECT_EQ(title.kind, OverlayKind::title("Introducing Vexmara"));
  EXPECT_DOUBLE_EQ(title.start, 4.2);
  EXPECT_DOUBLE_EQ(title.duration, 3);
  EXPECT_EQ(title.position, (UnitPoint2{0.5, 0.8}));
  EXPECT_DOUBLE_EQ(title.fontSize, 0.045);
  EXPECT_EQ(title.backgroundColor, (RGBAColor{0, 0, 0, 0.55}));
  EXPECT_EQ(title.animationIn, OverlayAnimation::slideUp);
  EXPECT_EQ(title.animationOut, OverlayAnimation::fade);
  EXPECT_FALSE(title.isAutomatic);
  EXPECT_EQ(TextInspectorState::sizeText(0.045), "4.5%");
  EXPECT_EQ(TextInspectorState::percentText(0.5), "50%");

  EXPECT_EQ(TextInspectorState::defaultCard(true).text, "Introducing");
  EXPECT_EQ(TextInspectorState::defaultCard(false).text, "Thanks for watching");
  EXPECT_EQ(TextInspectorState::defaultCard(true).background, (RGBAColor{0.07, 0.075, 0.09, 1}));
  EXPECT_EQ(TextInspectorState::cardSizeText(0.1), "10%");
  EXPECT_EQ(TextInspectorState::durationText(2), "2.0s");

  DemoProject empty;
  EXPECT_DOUBLE_EQ(TextInspectorState::startMaximum(empty), 0.1);
  DemoProject p = testing::demoRecording("Text");
  p.overlays = {title};
  EXPECT_EQ(TextInspectorState::selected(p, EditorSelection::overlay(title.id))->id, title.id);
  EXPECT_FALSE(TextInspectorState::selected(p, EditorSelection::zoom(title.id)));
}

TEST(AudioInspectorStates, MixerRowsAndStrengthSnapping) {
  struct Snap {
    double stored, shown;
  };
  for (const Snap& s : {Snap{0, 0.3}, Snap{0.45, 0.5}, Snap{0.7, 0.8}, Snap{1.0, 0.8}, Snap{0.65, 0.5}})
    EXPECT_DOUBLE_EQ(AudioInspectorState::nearestStrength(s.stored), s.shown) << s.stored;
  EXPECT_EQ(AudioInspectorState::gainText(0.15), "15%");
  EXPECT_EQ(AudioInspectorState::gainText(2.0), "200%");
  EXPECT_EQ(AudioInspectorState::noiseReductionSubtitle(true),
            "Fans, keyboards and the hallway turned down, while your voice keeps its character. WebRTC noise "
            "suppression, on this computer");
  EXPECT_TRUE(AudioInspectorState::noiseReductionSubtitle(false).ends_with(
      "Spectral noise reduction, on this computer"));

  EXPECT_TRUE(AudioInspectorState::make(std::nullopt).showsEmpty);
  DemoProject p = testing::demoRecording("Audio");
  AudioTrack mic(UUID::random(), AudioRole::microphone);
  mic.noiseReduction = true;
  mic.noiseReductionStrength = 0.7;
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::system), mic};
  auto v = AudioInspectorState::make(p);
  ASSERT_EQ(v.rows.size(), 2u);
  EXPECT_EQ(v.rows[0].title, "System Audio");
  EXPECT_FALSE(v.rows[0].showsVoice);
  EXPECT_TRUE(v.rows[1].showsVoice && v.rows[1].showsStrength);
  EXPECT_DOUBLE_EQ(v.rows[1].strength, 0.8);
  EXPECT_FALSE(v.showsDucking);
  p.voiceover = VoiceoverPlan{};
  EXPECT_TRUE(AudioInspectorState::make(p).showsDucking);

  const AudioTrack music = AudioInspectorState::musicTrack("song.wav", 30);
  EXPECT_DOUBLE_EQ(music.gain, 0.15);
  EXPECT_EQ(music.duckedBy, AudioRole::voiceover);
  ASSERT_EQ(music.clips.size(), 1u);
  EXPECT_DOUBLE_EQ(music.clips[0].duration, 30);
  EXPECT_DOUBLE_EQ(AudioInspectorState::musicTrack("song.wav", std::nan("")).clips[0].duration, 0);
}

TEST(PrivacyInspectorStates, RegionsRowsAndSeeks) {
  using PrivacyInspectorState::RegionKind;
  const Overlay at10 = PrivacyInspectorState::newRegion(RegionKind::blur, 10, 60);
  EXPECT_DOUBLE_EQ(at10.duration, 50);
  const Overlay atTheEnd = PrivacyInspectorState::newRegion(RegionKind::mask, 59.5, 60);
  EXPECT_DOUBLE_EQ(atTheEnd.start, 59);
  EXPECT_DOUBLE_EQ(atTheEnd.duration, 1);
  EXPECT_EQ(PrivacyInspectorState::blurRadius(at10), 20);

  DemoProject p = testing::demoRecording("Privacy");
  Overlay region = PrivacyInspectorState::newRegion(RegionKind::highlight, 5, 60);
  region.duration = 3;
  const Overlay box(UUID::random(), OverlayKind::box({0, 0, 0.5, 0.5}), 1, 2, {0.5, 0.5}, 0.04,
                    RGBAColor::white(), std::nullopt, OverlayAnimation::none, OverlayAnimation::none, 0.3,
                    false);
  const Overlay text = TextInspectorState::newOverlay(TextInspectorState::AddKind::title, "Hi", 0);
  p.overlays = {region, text, box};
  const auto rows = PrivacyInspectorState::rows(p, EditorSelection::overlay(box.id));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].symbol, "rectangle");
  EXPECT_EQ(rows[1].title, "Box");
  EXPECT_TRUE(rows[1].selected);
  EXPECT_FALSE(PrivacyInspectorState::selected(p, EditorSelection::overlay(text.id)));

  struct Seek {
    double playhead, seeks;
  };
  for (const Seek& s : {Seek{2, 5}, Seek{9, 7.99}, Seek{6, 6}})
    EXPECT_NEAR(PrivacyInspectorState::rowSeek(p, region, s.playhead), s.seeks, 1e-9) << s.playhead;
  // With a 2 s intro the comparison is in timeline time and the seek adds the intro.
  p.intro = introOf(2);
  EXPECT_NEAR(PrivacyInspectorState::rowSeek(p, region, 4), 7, 1e-9);
  EXPECT_NEAR(PrivacyInspectorState::rowSeek(p, region, 8), 8, 1e-9);
  region.duration = 0;
  p.intro.reset();
  EXPECT_NEAR(PrivacyInspectorState::rowSeek(p, region, 9), 5, 1e-9);
}

RedactionTrack redactionTrack(double start, double end, bool enabled, std::optional<std::string> asset) {
  return RedactionTrack(UUID::random(), SensitiveKind::email, "j••••@ex••••.com", "hash", std::move(asset),
                        start, end, {}, RedactionStyle::mask, enabled, true);
}

TEST(AutoRedactPanelStates, StatusInAllItsCases) {
  using Kind = AutoRedactPanelState::Status::Kind;
  DemoProject p = testing::demoRecording("Scan");
  EXPECT_EQ(AutoRedactPanelState::status(std::nullopt, false).kind, Kind::none);
  EXPECT_EQ(AutoRedactPanelState::status(p, false).kind, Kind::none);
  EXPECT_EQ(AutoRedactPanelState::scanButtonTitle(p), "Find sensitive info");

  RedactionScanInfo info;
  info.settings = p.redactionSettings;
  info.ranges = ProjectRedactions::usedSourceRanges(p);
  p.redactionScan = info;
  EXPECT_EQ(AutoRedactPanelState::scanButtonTitle(p), "Scan again");
  EXPECT_EQ(AutoRedactPanelState::status(p, true).kind, Kind::none);
  EXPECT_EQ(AutoRedactPanelState::status(p, false).text, AutoRedactPanelState::kNothingFound);

  p.redactions = {redactionTrack(3, 5, true, "recording.mov"),
                  redactionTrack(30, 31, false, "recording.mov")};
  const auto covered = AutoRedactPanelState::status(p, false);
  EXPECT_EQ(covered.kind, Kind::covered);
  EXPECT_TRUE(covered.text.starts_with("Covered: ")) << covered.text;
  EXPECT_TRUE(
      covered.text.ends_with(". Review them before sharing — text that could not be read is not covered."));

  p.redactions[0].isEnabled = false;
  EXPECT_EQ(AutoRedactPanelState::status(p, false).text,
            "2 found, none covered. Check the video yourself before sharing it.");

  p.redactionSettings.prefersBlur = true;
  EXPECT_EQ(AutoRedactPanelState::status(p, false).text, AutoRedactPanelState::kOutOfDate);
}

TEST(AutoRedactPanelStates, PercentWordsAndRows) {
  struct Percent {
    double progress;
    const char* text;
  };
  for (const Percent& c :
       {Percent{0.425, "42%"}, Percent{0.999, "99%"}, Percent{1.0, "100%"}, Percent{0, "0%"}})
    EXPECT_EQ(AutoRedactPanelState::percentText(c.progress), c.text);
  EXPECT_EQ(AutoRedactPanelState::splitCustomWords("  Acme \t, , beta,Acme"),
            (std::vector<std::string>{"Acme", "beta", "Acme"}));
  EXPECT_TRUE(AutoRedactPanelState::splitCustomWords("").empty());
  EXPECT_TRUE(AutoRedactPanelState::splitCustomWords(" , ,").empty());
  EXPECT_EQ(AutoRedactPanelState::joinCustomWords({"Acme", "beta"}), "Acme, beta");
  const auto switches = AutoRedactPanelState::kindSwitches();
  ASSERT_EQ(switches.size(), 8u);
  EXPECT_EQ(switches.front().label, "API key");
  EXPECT_EQ(switches.back().subtitle, "People's names. Often finds UI words too.");

  // The demo recording plays source 0…18 at 0, 22…46 at 18 and 70…88 at 42.
  DemoProject p = testing::demoRecording("Rows");
  const RedactionTrack shown = redactionTrack(24, 24.1, true, "recording.mov");
  const RedactionTrack cut = redactionTrack(19, 21, true, "recording.mov");
  const RedactionTrack otherAsset = redactionTrack(24, 25, true, "camera.mov");
  EXPECT_EQ(AutoRedactPanelState::row(p, shown).time, "0:20");
  EXPECT_NEAR(*AutoRedactPanelState::row(p, shown).seekTo, 20.05, 1e-9);
  p.intro = introOf(2.5);
  EXPECT_NEAR(*AutoRedactPanelState::row(p, shown).seekTo, 22.55, 1e-9);
  EXPECT_EQ(AutoRedactPanelState::row(p, cut).time, "cut");
  EXPECT_FALSE(AutoRedactPanelState::row(p, cut).seekTo);
  // Like the timeline's bars, a track of another asset is not placed on the recording's clips.
  EXPECT_EQ(AutoRedactPanelState::row(p, otherAsset).time, "cut");
  // The whole list, which looks up every track's spans at once, says what each row alone says.
  p.redactions = {cut, shown, otherAsset, shown};
  EXPECT_EQ(AutoRedactPanelState::rows(p),
            (std::vector{AutoRedactPanelState::row(p, cut), AutoRedactPanelState::row(p, shown),
                         AutoRedactPanelState::row(p, otherAsset), AutoRedactPanelState::row(p, shown)}));
  p.redactions = {shown};
  EXPECT_EQ(AutoRedactPanelState::detail(p, shown.id)->span, "0:24 – 0:24 of the recording");
  EXPECT_FALSE(AutoRedactPanelState::detail(p, UUID::random()));
}

}  // namespace vx::CameraTextPrivacyAudioStatesTests
