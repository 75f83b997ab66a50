#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "app/Inspectors/AudioInspectorState.h"
#include "app/Inspectors/CameraEdits.h"
#include "app/Inspectors/LutImport.h"
#include "app/Inspectors/MusicImport.h"
#include "app/Inspectors/PrivacyInspectorState.h"
#include "app/Inspectors/TextInspectorState.h"
#include "app/Panels/AutoRedactPanelState.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/TimelineGeometry.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "core/Util/AtomicFile.h"
#include "support/AppModelFixture.h"
#include "support/AudioFixtures.h"
#include "tests/app/Inspectors/InspectorProjects.h"
#include "tests/app/Model/FakeEditorPreview.h"
#include "tests/app/Model/RowTexts.h"

namespace vx::CameraTextPrivacyAudioEditsTests {

using testing::AppModelFixture;

// A 33-point identity table as a .cube file's text.
std::string identityCube(int size) {
  std::string text = fmt::format("TITLE \"identity\"\nLUT_3D_SIZE {}\n", size);
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r)
        text += fmt::format("{:.6f} {:.6f} {:.6f}\n", r / double(size - 1), g / double(size - 1),
                            b / double(size - 1));
  return text;
}

class InspectorEdits : public AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;

  AppModel& recording(bool camera = true, double intro = 0) {
    AppModel& m = makeModel();
    DemoProject p = testing::demoRecording("Edits");
    if (camera) p.cameraAsset = "camera.mov";
    if (intro > 0)
      p.intro =
          TitleCard("Hi", "", intro, RGBAColor{0, 0, 0, 1}, RGBAColor::white(), 0.1, OverlayAnimation::fade);
    open(testing::saveRecording(p, root / "Projects"));
    return m;
  }
  std::size_t steps() const { return model->document().undoStack->size(); }
  const DemoProject& project() const { return model->document().project->value(); }
  std::filesystem::path inbox() const { return root / "inbox"; }
};

TEST_F(InspectorEdits, LayoutCuesAreOneStepEachOnTheTimelineAxis) {
  AppModel& m = recording(true, 2);
  preview.playhead = 6;
  CameraEdits::addCue(m, preview, SceneLayout::split);
  ASSERT_EQ(project().layoutCues.size(), 1u);
  EXPECT_DOUBLE_EQ(project().layoutCues[0].time, 4);
  EXPECT_EQ(steps(), 1u);

  // An automatic cue re-targeted becomes hand-made; to its own scene it stays as it is.
  m.document().edit("Mark", [](DemoProject& p) {
    p.layoutCues[0].isAutomatic = true;
    p.layoutCues[0].reason = "The hook";
  });
  const UUID id = project().layoutCues[0].id;
  CameraEdits::retargetCue(m, id, SceneLayout::split);
  EXPECT_TRUE(project().layoutCues[0].isAutomatic);
  EXPECT_EQ(steps(), 2u);
  CameraEdits::retargetCue(m, id, SceneLayout::cameraOnly);
  EXPECT_EQ(steps(), 3u);
  EXPECT_FALSE(project().layoutCues[0].isAutomatic);
  EXPECT_FALSE(project().layoutCues[0].reason);
  EXPECT_EQ(project().layoutCues[0].id, id);

  // The base layout already shown clears the cues in one step; with no cues it is no step.
  const auto base = CameraEdits::baseLayout(m);
  base.set(base.get());
  EXPECT_TRUE(project().layoutCues.empty());
  EXPECT_EQ(steps(), 4u);
  base.set(base.get());
  EXPECT_EQ(steps(), 4u);

  CameraEdits::addCue(m, preview, SceneLayout::overlay);
  CameraEdits::deleteCue(m, project().layoutCues[0].id);
  EXPECT_TRUE(project().layoutCues.empty());
  EXPECT_EQ(steps(), 6u);
}

TEST_F(InspectorEdits, MovesPlacementTimingAndStyle) {
  AppModel& m = recording(true, 2);
  preview.playhead = 14;
  CameraEdits::addMove(m, preview);
  CameraEdits::addMove(m, preview);
  ASSERT_EQ(project().cameraMoves.size(), 1u);
  EXPECT_DOUBLE_EQ(project().cameraMoves[0].time, 12);
  EXPECT_EQ(steps(), 2u);  // the second replaced the first
  CameraEdits::setMovePlacement(m, project().cameraMoves[0].id, CameraPlacement::topLeft);
  CameraEdits::deleteMove(m, project().cameraMoves[0].id);
  EXPECT_EQ(steps(), 4u);
  CameraEdits::deleteMove(m, UUID::random());
  EXPECT_EQ(steps(), 4u);

  m.document().edit("Drag", [](DemoProject& p) { p.camera.position = UnitPoint2{0.4, 0.4}; });
  const auto placement = CameraEdits::placement(m);
  placement.set(CameraPlacement::bottomRight);
  EXPECT_FALSE(project().camera.position);
  EXPECT_EQ(steps(), 6u);
  placement.set(CameraPlacement::bottomRight);
  EXPECT_EQ(steps(), 6u);

  const auto timing = CameraEdits::timing(m);
  timing.set(0.003);
  EXPECT_EQ(steps(), 6u);
  m.document().beginContinuousEdit();
  for (double v : {0.05, 0.1, 0.125}) timing.set(v);
  m.document().endContinuousEdit();
  EXPECT_DOUBLE_EQ(project().cameraOffset, 0.13);
  EXPECT_EQ(steps(), 7u);

  const auto style = CameraEdits::directorStyle(m);
  style.set(CameraDirectorStyle::launch);
  EXPECT_EQ(steps(), 7u);
  style.set(CameraDirectorStyle::tutorial);
  EXPECT_EQ(steps(), 8u);
  EXPECT_TRUE(project().layoutCues.empty());

  const auto zoom = CameraEdits::crop(m, &CameraCrop::Control::zoom);
  zoom.set(2);
  EXPECT_EQ(project().camera.crop, (NormalizedRect{0.25, 0.25, 0.5, 0.5}));
  zoom.set(2 + 1e-7);
  EXPECT_EQ(steps(), 9u);
}

TEST_F(InspectorEdits, TextAndRegionsStartAtTheTimelineTime) {
  AppModel& m = recording(false, 2);
  preview.playhead = 12;
  const UUID title =
      TextEdits::add(m.document(), preview, TextInspectorState::AddKind::title, "Introducing Vexmara");
  // Whole at the playhead: its entrance ends there.
  EXPECT_DOUBLE_EQ(project().overlays.back().start, 10 - TextInspectorState::kAddedAnimationDuration);
  EXPECT_TRUE(preview.seeks.empty());
  EXPECT_EQ(m.document().selection->id(), title);
  const UUID region = PrivacyEdits::add(m.document(), preview, PrivacyInspectorState::RegionKind::blur);
  EXPECT_DOUBLE_EQ(project().overlays.back().start, 10);
  EXPECT_DOUBLE_EQ(project().overlays.back().duration, 50);
  EXPECT_EQ(steps(), 2u);

  // A colour leaves the overlay automatic; a position change takes it over.
  m.document().edit("Mark", [](DemoProject& p) { p.overlays[0].isAutomatic = true; });
  TextEdits::setColour(m.document(), title, RGBAColor{1, 0, 0, 0.5});
  EXPECT_TRUE(project().overlays[0].isAutomatic);
  TextEdits::positionAxis(m.document(), project().overlays[0], true).set(0.3);
  EXPECT_FALSE(project().overlays[0].isAutomatic);
  TextEdits::positionAxis(m.document(), project().overlays[0], true).set(0.3);
  EXPECT_EQ(steps(), 5u);

  PrivacyEdits::setRadius(m.document(), region, 30);
  PrivacyEdits::expand(m.document(), region);
  EXPECT_EQ(project().overlays.back().kind, OverlayKind::blur({0, 0, 1, 1}, 30));
  PrivacyEdits::remove(m.document(), region);
  EXPECT_EQ(m.document().selection->kind(), EditorSelection::Kind::none);
  EXPECT_EQ(steps(), 8u);

  // Cards: on gives the defaults, a field edit is one step, off and on again gives the defaults.
  TextEdits::setCard(m.document(), false, TextInspectorState::defaultCard(false));
  TextEdits::cardField(m.document(), false, &TitleCard::text).set("Bye");
  EXPECT_EQ(project().outro->text, "Bye");
  TextEdits::setCard(m.document(), false, std::nullopt);
  TextEdits::setCard(m.document(), false, TextInspectorState::defaultCard(false));
  EXPECT_EQ(project().outro->text, "Thanks for watching");
  EXPECT_EQ(steps(), 12u);
}

// A title or a privacy region added at the playhead lies within the recording in its lane, however
// near the end the playhead is: a title keeps its usual length, a region at least a second. A title
// is whole at the playhead: its entrance ends there, and where its entrance or exit would cover the
// playhead (at the start or the end), the playhead moves to where it is whole.
TEST_F(InspectorEdits, ATitleOrARegionAddedNearTheEndStaysWithinTheTimeline) {
  AppModel& m = recording(false);
  const double length = project().timeline.duration();
  const double in = TextInspectorState::kAddedAnimationDuration;
  const struct {
    bool title;
    double playhead, start, duration;
    std::optional<double> seek = std::nullopt;
  } cases[] = {{true, 0, 0, 3, in},
               {true, 0.1, 0, 3, in},
               {true, 30, 30 - in, 3},
               {true, length - 3, length - 3 - in, 3},
               {true, length - 0.5, length - 3, 3},
               {true, length, length - 3, 3, length - in},
               {true, length + 4, length - 3, 3, length - in},
               {false, 30, 30, length - 30},
               {false, length - 1, length - 1, 1},
               {false, length - 0.4, length - 1, 1},
               {false, length + 4, length - 1, 1}};
  for (const auto& c : cases) {
    preview.playhead = c.playhead;
    preview.seeks.clear();
    const UUID id = c.title
                        ? TextEdits::add(m.document(), preview, TextInspectorState::AddKind::title, "Thanks")
                        : PrivacyEdits::add(m.document(), preview, PrivacyInspectorState::RegionKind::blur);
    const Overlay& added = project().overlays.back();
    EXPECT_DOUBLE_EQ(added.start, c.start) << c.title << " " << c.playhead;
    EXPECT_DOUBLE_EQ(added.duration, c.duration) << c.title << " " << c.playhead;
    EXPECT_EQ(preview.seeks, c.seek ? std::vector<double>{*c.seek} : std::vector<double>{}) << c.playhead;
    const TimelineGeometry g = TimelineGeometry::make(&project(), 2200, 1);
    const LaneModel lanes = LaneModels::build(&project(), EditorSelection::overlay(id), {}, g, false);
    const LaneRow& lane = *lanes.row(c.title ? LaneKind::text : LaneKind::privacy);
    const auto block = std::ranges::find_if(lane.items, [&](const LaneItem& i) { return i.id == id; });
    ASSERT_NE(block, lane.items.end()) << c.title << " " << c.playhead;
    EXPECT_LE(block->span.start + block->span.duration, g.duration + 1e-9) << c.playhead;
    EXPECT_LE(block->rect.right(), g.x(g.duration) + 1e-6) << c.playhead;
  }
}

TEST_F(InspectorEdits, MixerAndRedactionEdits) {
  AppModel& m = recording(false);
  m.document().edit("Tracks", [](DemoProject& p) {
    p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone),
                     AudioTrack(UUID::random(), AudioRole::microphone)};
  });
  const std::size_t base = steps();
  AudioEdits::setTrack(m.document(), AudioRole::microphone, [](AudioTrack& t) { t.isMuted = !t.isMuted; });
  AudioEdits::setTrack(m.document(), AudioRole::microphone, [](AudioTrack& t) { t.isMuted = !t.isMuted; });
  EXPECT_EQ(steps(), base + 2);
  AudioEdits::setTrack(m.document(), AudioRole::music, [](AudioTrack& t) { t.gain = 0.5; });
  AudioEdits::setDucking(m.document(), [](DemoProject& p) { p.voiceover->duckAmount = 0.2; });
  EXPECT_EQ(steps(), base + 2);  // no music track, no voiceover
  m.document().beginContinuousEdit();
  for (double g : {0.9, 0.7, 0.4})
    AudioEdits::setTrack(m.document(), AudioRole::microphone, [g](AudioTrack& t) { t.gain = g; });
  m.document().endContinuousEdit();
  EXPECT_EQ(steps(), base + 3);
  EXPECT_DOUBLE_EQ(project().audioTracks[0].gain, 0.4);
  EXPECT_DOUBLE_EQ(project().audioTracks[1].gain, 1);

  AutoRedactEdits::commitCustomWords(m.document(), " Acme , , beta,Acme");
  EXPECT_EQ(project().redactionSettings.customWords, (std::vector<std::string>{"Acme", "beta", "Acme"}));
  EXPECT_TRUE(project().redactionSettings.kinds.contains(SensitiveKind::custom));
  AutoRedactEdits::commitCustomWords(m.document(), "");
  EXPECT_TRUE(project().redactionSettings.customWords.empty());
  EXPECT_TRUE(project().redactionSettings.kinds.contains(SensitiveKind::custom));
  m.document().edit("Tracks", [](DemoProject& p) {
    p.redactions = {RedactionTrack(UUID::random(), SensitiveKind::email, "a••@b", "h", std::nullopt, 1, 2, {},
                                   RedactionStyle::mask, true, true),
                    RedactionTrack(UUID::random(), SensitiveKind::email, "c••@d", "h2", std::nullopt, 1, 2,
                                   {}, RedactionStyle::mask, true, false)};
  });
  AutoRedactEdits::setPrefersBlur(m.document(), true);
  EXPECT_EQ(project().redactions[0].style, RedactionStyle::blur);
  EXPECT_EQ(project().redactions[1].style, RedactionStyle::mask);
}

TEST_F(InspectorEdits, TheMixerRowsSwitchTheFirstTrackOfTheirRole) {
  AppModel& m = recording(false);
  m.document().edit("Tracks", [](DemoProject& p) {
    p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone),
                     AudioTrack(UUID::random(), AudioRole::microphone)};
  });
  const std::size_t base = steps();
  const std::string suppression =
      "Fans, keyboards and the hallway turned down, while your voice keeps its character. ";
  EXPECT_EQ(testing::rowTexts(AudioEdits::voiceRows(m.document(), AudioRole::microphone, true)),
            (std::vector<std::string>{
                "Noise reduction | " + suppression + "WebRTC noise suppression, on this computer",
                "Clear voice | Voice EQ and even loudness", "Normalize loudness"}));
  EXPECT_EQ(testing::rowTexts(AudioEdits::voiceRows(m.document(), AudioRole::microphone, false))[0],
            "Noise reduction | " + suppression + "Spectral noise reduction, on this computer");
  EXPECT_EQ(testing::rowTexts(AudioEdits::duckingRows(m.document())),
            (std::vector<std::string>{"Duck under narration", "Amount 0…1 0%…100%"}));

  const auto voice = AudioEdits::voiceRows(m.document(), AudioRole::microphone, true);
  std::get<InspectorRows::Toggle>(voice[1]).value.set(true);
  EXPECT_TRUE(project().audioTracks[0].voiceClarity);
  EXPECT_FALSE(project().audioTracks[1].voiceClarity);
  EXPECT_TRUE(std::get<InspectorRows::Toggle>(voice[1]).value.get());
  // A role without a track shows off and changes nothing.
  const auto music = AudioEdits::voiceRows(m.document(), AudioRole::music, true);
  EXPECT_FALSE(std::get<InspectorRows::Toggle>(music[2]).value.get());
  std::get<InspectorRows::Toggle>(music[2]).value.set(true);
  // Without a voiceover the ducking rows show its defaults and change nothing either.
  const auto ducking = AudioEdits::duckingRows(m.document());
  EXPECT_TRUE(std::get<InspectorRows::Toggle>(ducking[0]).value.get());
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(ducking[1]).value.get(), 0.75);
  std::get<InspectorRows::Slider>(ducking[1]).value.set(0.2);
  EXPECT_EQ(steps(), base + 1);

  EXPECT_EQ(testing::rowTexts({AudioEdits::strengthRow(m.document(), AudioRole::microphone)}),
            (std::vector<std::string>{"[Light | Medium | Strong]"}));
  const auto strength = AudioEdits::strength(m.document(), AudioRole::microphone);
  strength.set(0.8);
  EXPECT_DOUBLE_EQ(strength.get(), 0.8);
  m.document().edit("Stored", [](DemoProject& p) { p.audioTracks[0].noiseReductionStrength = 0.62; });
  EXPECT_DOUBLE_EQ(strength.get(), 0.5);
  EXPECT_EQ(std::get<InspectorRows::Segments>(AudioEdits::strengthRow(m.document(), AudioRole::microphone))
                .chosen.get(),
            1u);
}

TEST_F(InspectorEdits, TheRegionEditorsRowsFollowTheKindAndTheTimeline) {
  AppModel& m = recording(false);
  const double length = project().timeline.duration();
  const UUID blur = PrivacyEdits::add(m.document(), preview, PrivacyInspectorState::RegionKind::blur);
  const UUID mask = PrivacyEdits::add(m.document(), preview, PrivacyInspectorState::RegionKind::mask);
  const Overlay blurred = project().overlays[0];
  const auto rows = PrivacyEdits::editorRows(m.document(), blurred);
  const std::string timing = fmt::format("Start 0…{} 0:00…", length);
  ASSERT_EQ(testing::rowTexts(rows).size(), 3u);
  EXPECT_EQ(testing::rowTexts(rows)[0], "Strength 4…48 4…48");
  EXPECT_EQ(testing::rowTexts(rows)[1].rfind(timing, 0), 0u);
  EXPECT_EQ(testing::rowTexts(rows)[2], fmt::format("Duration 0.2…{} 0.2s…{:.1f}s", length, length));
  std::vector<std::string> labels;
  for (const auto& row : PrivacyEdits::editorRows(m.document(), project().overlays[1]))
    labels.push_back(InspectorRows::label(row));
  EXPECT_EQ(labels, (std::vector<std::string>{"Start", "Duration"}));

  const std::size_t base = steps();
  std::get<InspectorRows::Slider>(rows[0]).value.set(30);
  EXPECT_EQ(project().overlays[0].kind, OverlayKind::blur(PrivacyInspectorState::kDefaultRect, 30));
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(rows[0]).value.get(), 30);
  std::get<InspectorRows::Slider>(rows[2]).value.set(4);
  EXPECT_DOUBLE_EQ(project().overlays[0].duration, 4);
  EXPECT_EQ(steps(), base + 2);
  // Once the region is gone its rows read it as it was drawn.
  PrivacyEdits::remove(m.document(), blur);
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(rows[0]).value.get(),
                   *PrivacyInspectorState::blurRadius(blurred));
  EXPECT_DOUBLE_EQ(std::get<InspectorRows::Slider>(rows[2]).value.get(), blurred.duration);
  EXPECT_EQ(project().overlays[0].id, mask);
}

TEST_F(InspectorEdits, ALutIsImportedOnceBoundedAndChecked) {
  AppModel& m = recording();
  std::filesystem::create_directories(inbox());
  const std::string cube = identityCube(33);
  ASSERT_TRUE(AtomicFile::write(inbox() / "look.cube", cube));
  const auto& package = *m.document().package.get();
  const auto prepared = LutImport::prepare(package, inbox() / "look.cube");
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_TRUE(std::regex_match(*prepared, std::regex("camera-look-[0-9A-F]{8}\\.cube"))) << *prepared;
  EXPECT_EQ(*AtomicFile::read(package.assetURL(*prepared)), cube);
  ASSERT_TRUE(LutImport::apply(m, *m.document().openProjectTicket(), prepared));
  EXPECT_EQ(project().camera.look, CameraLook::lut);
  EXPECT_EQ(project().camera.lutAsset, *prepared);
  EXPECT_EQ(steps(), 1u);
  CameraEdits::setLook(m, CameraLook::film);
  EXPECT_EQ(project().camera.lutAsset, *prepared);
  CameraEdits::setLook(m, CameraLook::lut);
  EXPECT_EQ(project().camera.look, CameraLook::lut);

  // Parse errors reach the error message; nothing is copied.
  const auto before = std::distance(std::filesystem::directory_iterator(package.assetsURL()), {});
  std::string seven = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 7; ++i) seven += "0 0 0\n";
  ASSERT_TRUE(AtomicFile::write(inbox() / "short.cube", seven));
  const auto wrong = LutImport::prepare(package, inbox() / "short.cube");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "The .cube file should have 8 entries but has 7.");
  EXPECT_FALSE(LutImport::apply(m, *m.document().openProjectTicket(), wrong));
  EXPECT_EQ(m.messages().errorMessage.get(), wrong.error());

  // A file beyond the cap is refused before it is read whole.
  {
    std::string big(20 * 1024 * 1024, '#');
    ASSERT_TRUE(AtomicFile::write(inbox() / "big.cube", big));
  }
  const auto big = LutImport::prepare(package, inbox() / "big.cube");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "This .cube file is larger than Vexmara reads (16 MB).");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(package.assetsURL()), {}), before);
}

TEST_F(InspectorEdits, AnImportedLutThroughTheWorker) {
  AppModel& m = recording();
  std::filesystem::create_directories(inbox());
  ASSERT_TRUE(AtomicFile::write(inbox() / "look.cube", identityCube(3)));
  bool done = false;
  LutImport::start(m, inbox() / "look.cube", [&] { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(project().camera.look, CameraLook::lut);

  // A table that arrives after a switch to another project leaves that project alone.
  const auto ticket = *m.document().openProjectTicket();
  const auto stored = LutImport::prepare(*m.document().package.get(), inbox() / "look.cube");
  ASSERT_TRUE(stored);
  open(testing::saveRecording(testing::demoRecording("Other"), root / "Projects"));
  EXPECT_FALSE(LutImport::apply(m, ticket, stored));
  EXPECT_FALSE(project().camera.lutAsset);
  EXPECT_TRUE(m.document().undoStack->empty());
}

TEST_F(InspectorEdits, MusicLastsNoLongerThanItsFileAndStaysWithItsProject) {
  AppModel& m = recording(false);
  std::filesystem::create_directories(inbox());
  const int rate = 48000;
  testing::writeWav(inbox() / "tone.wav", {testing::sine(30, 440, 0.3f, rate)}, rate);
  std::optional<bool> applied;
  MusicImport::start(m, inbox() / "tone.wav", [&](bool ok) { applied = ok; });
  ASSERT_TRUE(pump([&] { return applied.has_value(); }));
  ASSERT_TRUE(*applied) << m.messages().errorMessage.get().value_or("");
  const AudioTrack& music = project().audioTracks.back();
  EXPECT_EQ(music.role, AudioRole::music);
  ASSERT_EQ(music.clips.size(), 1u);
  EXPECT_NEAR(music.clips[0].duration, 30, 0.05);
  EXPECT_NEAR(project().assetDurations.at("tone.wav"), 30, 0.05);
  EXPECT_EQ(steps(), 1u);

  // The same name with other bytes goes under a numbered name.
  testing::writeWav(inbox() / "tone.wav", {testing::sine(2, 220, 0.3f, rate)}, rate);
  const auto second = MusicImport::prepare(*m.document().package.get(), inbox() / "tone.wav");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->asset, "tone-2.wav");
  EXPECT_NEAR(second->length, 2, 0.05);

  // A project switched before the copy ends is left alone, and so is the new one.
  const auto ticket = *m.document().openProjectTicket();
  open(testing::saveRecording(testing::demoRecording("Other"), root / "Projects"));
  EXPECT_FALSE(MusicImport::apply(m, ticket, 60, second));
  EXPECT_TRUE(project().audioTracks.empty() || project().audioTracks.back().role != AudioRole::music);
}

}  // namespace vx::CameraTextPrivacyAudioEditsTests
