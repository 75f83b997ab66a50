#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Project/CameraSetup.h"
#include "core/Project/DemoProject.h"
#include "core/Project/DemoProjectFixture.h"

namespace vx::DemoProjectTests {
namespace {

using testing::fullDocument;

VideoClip clip(double start, double sourceStart, double duration, double speed, std::string asset = "a.mov") {
  return VideoClip(UUID::random(), std::move(asset), start, sourceStart, duration, speed, 0, false);
}

AudioTrack track(AudioRole role) { return AudioTrack(UUID::random(), role); }

TEST(DemoProject, TheInitialiserStartsTheFieldsItIsNotGivenAsAReadDoes) {
  const Date now = testing::fixtureDate(1'700'000'000'000);
  const DemoProject made(UUID::random(), "Demo", now, now, DemoMode::website, {2880, 1800}, {1920, 1200},
                         Timeline("recording.mov", 10), {{"recording.mov", 10}}, RecordingMetadata(10), {},
                         std::nullopt, std::nullopt, BackgroundStyle::none(), {}, {}, {}, "camera.mov", {},
                         {}, {}, {}, std::nullopt, ExportSettings{});
  EXPECT_EQ(made.version, 1);
  EXPECT_EQ(made.cameraOffset, 0);
  EXPECT_EQ(made.captions, CaptionTrack{});
  EXPECT_EQ(made.cameraDirectorStyle, CameraDirectorStyle::launch);
  EXPECT_EQ(made.redactionSettings, RedactionSettings{});
  EXPECT_FALSE(made.transcript || made.screenSceneChanges || made.sourceCrop || made.redactionScan);
  EXPECT_EQ(made.background, BackgroundStyle::none());
  EXPECT_EQ(made.cameraAsset, "camera.mov");
  EXPECT_EQ(made.duration(), 10);
}

TEST(DemoProject, CropAndCroppedSize) {
  struct Case {
    const char* name;
    Size2 source;
    std::optional<NormalizedRect> crop;
    NormalizedRect effective;
    Size2 cropped;
  };
  const NormalizedRect whole{0, 0, 1, 1};
  const Case cases[] = {
      {"no crop", {1920, 1080}, std::nullopt, whole, {1920, 1080}},
      {"width 0.02 is too thin", {1920, 1080}, NormalizedRect{0.1, 0.1, 0.02, 0.5}, whole, {1920, 1080}},
      {"width 0.021 counts", {1000, 1000}, NormalizedRect{0, 0, 0.021, 0.5}, {0, 0, 0.021, 0.5}, {21, 500}},
      {"half by a quarter",
       {1920, 1080},
       NormalizedRect{0.25, 0, 0.5, 0.25},
       {0.25, 0, 0.5, 0.25},
       {960, 270}},
      {"halves round up, tiny sides become 2",
       {5, 5},
       NormalizedRect{0, 0, 0.5, 0.1},
       {0, 0, 0.5, 0.1},
       {3, 2}},
      {"not-a-number crop", {1920, 1080}, NormalizedRect{0, 0, std::nan(""), 0.5}, whole, {1920, 1080}},
      {"a huge crop stays a finite size",
       {std::numeric_limits<std::int64_t>::max(), 1080},
       NormalizedRect{0, 0, 1e300, 0.5},
       {0, 0, 1e300, 0.5},
       {std::int64_t{1} << 53, 540}},
      {"a negative source", {-1920, 1080}, std::nullopt, whole, {2, 1080}},
  };
  for (const Case& c : cases) {
    DemoProject p;
    p.sourceSize = c.source;
    p.sourceCrop = c.crop;
    EXPECT_EQ(p.effectiveCrop(), c.effective) << c.name;
    EXPECT_EQ(p.croppedSourceSize(), c.cropped) << c.name;
  }
}

TEST(DemoProject, CameraTimeNeverGoesBelowZero) {
  DemoProject p;
  p.cameraOffset = 1.5;
  EXPECT_EQ(p.cameraTime(3), 1.5);
  EXPECT_EQ(p.cameraTime(1), 0);
}

TEST(DemoProject, SourceDurationPrefersTheStoredLength) {
  DemoProject p;
  p.timeline = Timeline({clip(0, 0, 5, 2), clip(5, 20, 3, 1), clip(8, 0, 1, 1, "b.mov")});
  EXPECT_EQ(p.sourceDuration("a.mov"), 23);
  EXPECT_EQ(p.sourceDuration("nothing.mov"), 0);
  p.assetDurations["a.mov"] = 7;
  EXPECT_EQ(p.sourceDuration("a.mov"), 7);
}

TEST(DemoProject, AudioTracksAreFoundAndReplacedByRole) {
  DemoProject p;
  const AudioTrack mic1 = track(AudioRole::microphone);
  const AudioTrack mic2 = track(AudioRole::microphone);
  p.audioTracks = {track(AudioRole::music), mic1, mic2};
  EXPECT_EQ(p.audioTrack(AudioRole::microphone)->id, mic1.id);
  EXPECT_EQ(p.audioTrack(AudioRole::voiceover), nullptr);

  const AudioTrack music = track(AudioRole::music);
  p.upsertAudioTrack(music);
  const AudioTrack mic3 = track(AudioRole::microphone);
  p.upsertAudioTrack(mic3);
  const AudioTrack voice = track(AudioRole::voiceover);
  p.upsertAudioTrack(voice);
  ASSERT_EQ(p.audioTracks.size(), 4u);
  EXPECT_EQ(p.audioTracks[0].id, music.id);
  EXPECT_EQ(p.audioTracks[1].id, mic3.id);
  EXPECT_EQ(p.audioTracks[2].id, mic2.id);
  EXPECT_EQ(p.audioTracks[3].id, voice.id);
}

TEST(DemoProject, ClearingAutomaticEditsKeepsHandMadeItemsAndOtherLists) {
  DemoProject p = fullDocument();
  ZoomEvent handMade;
  handMade.id = UUID::random();
  handMade.start = 5;
  p.zoomEvents.push_back(handMade);
  p.zoomEvents.push_back(p.zoomEvents.front());
  Overlay automatic = p.overlays.front();
  automatic.isAutomatic = true;
  p.overlays.insert(p.overlays.begin(), automatic);
  p.cameraMoves.push_back(CameraMove(UUID::random(), 4, CameraPlacement::top));
  const DemoProject before = p;

  p.clearAutomaticEdits();
  EXPECT_EQ(p.zoomEvents, std::vector<ZoomEvent>{handMade});
  EXPECT_EQ(p.overlays, std::vector<Overlay>{before.overlays[1]});
  EXPECT_EQ(p.cameraMoves, std::vector<CameraMove>{before.cameraMoves[1]});
  EXPECT_EQ(p.layoutCues, before.layoutCues);
  EXPECT_TRUE(p.layoutCues.front().isAutomatic);
  EXPECT_EQ(p.redactions, before.redactions);
  EXPECT_TRUE(p.redactions.front().isAutomatic);
}

TEST(DemoProject, TimelineWordsFollowTheClips) {
  DemoProject p;
  // Source 0…4 plays at 0…4; source 4…6 is cut; source 6…10 plays at double speed at 4…6.
  p.timeline = Timeline({clip(0, 0, 4, 1), clip(4, 6, 2, 2)});
  EXPECT_TRUE(p.timelineWords().empty());

  struct Case {
    const char* name;
    double start;
    double end;
    std::optional<TimeRange> expected;
  };
  const Case cases[] = {
      {"in the first clip", 1, 1.5, TimeRange{1, 0.499}},
      {"of no length", 2, 2, TimeRange{2, 0.02}},
      {"in the fast clip", 7, 8, TimeRange{4.5, 0.4995}},
      {"ending in the cut", 3.9, 4.5, std::nullopt},
      {"starting in the cut", 5, 6.5, std::nullopt},
      {"ending on the cut still plays", 3.5, 4, TimeRange{3.5, 0.499}},
      {"after the recording", 11, 11.5, std::nullopt},
  };
  Transcript transcript;
  std::vector<TranscriptWord> words;
  for (const Case& c : cases) words.push_back(TranscriptWord(UUID::random(), c.name, c.start, c.end, 1));
  transcript.words = words;
  p.transcript = transcript;

  const std::vector<TimelineWord> placed = p.timelineWords();
  std::size_t next = 0;
  for (const Case& c : cases) {
    const bool found = next < placed.size() && placed[next].word.text == c.name;
    EXPECT_EQ(found, c.expected.has_value()) << c.name;
    if (!found || !c.expected) continue;
    EXPECT_NEAR(placed[next].range.start, c.expected->start, 1e-9) << c.name;
    EXPECT_NEAR(placed[next].range.duration, c.expected->duration, 1e-9) << c.name;
    ++next;
  }
  EXPECT_EQ(next, placed.size());
}

TEST(DemoProject, BaseSceneAndSceneBlend) {
  DemoProject p;
  EXPECT_EQ(p.baseScene(), SceneLayout::screenOnly);
  p.setBaseScene(SceneLayout::split);
  EXPECT_EQ(p.layout, CanvasLayout::split(SplitArrangement::cameraRight, 0.36));
  EXPECT_EQ(p.baseScene(), SceneLayout::split);
  p.setBaseScene(SceneLayout::cameraOnly);
  EXPECT_TRUE(p.camera.isEnabled && p.camera.fillsCanvas);
  EXPECT_EQ(p.layout, CanvasLayout::single());
  EXPECT_EQ(p.baseScene(), SceneLayout::cameraOnly);
  p.setBaseScene(SceneLayout::screenOnly);
  EXPECT_FALSE(p.camera.isEnabled);

  p.layoutCues = {LayoutCue(UUID::random(), 2, SceneLayout::overlay)};
  EXPECT_EQ(p.sceneBlend(1), SceneBlend::steady(SceneLayout::screenOnly));
  const SceneBlend half = p.sceneBlend(2.3);
  EXPECT_EQ(half.from, SceneLayout::screenOnly);
  EXPECT_EQ(half.to, SceneLayout::overlay);
  EXPECT_NEAR(half.progress, 0.5, 1e-9);
  EXPECT_EQ(p.effectiveSplit(), CanvasLayout::split(SplitArrangement::cameraRight, 0.36));
  EXPECT_FALSE(p.usesSplit());

  // The camera movie is needed only when there is one and something shows it.
  EXPECT_FALSE(p.usesCamera());
  p.cameraAsset = "camera.mov";
  EXPECT_TRUE(p.usesCamera());
  p.layoutCues.front().scene = SceneLayout::screenOnly;
  EXPECT_FALSE(p.usesCamera());
}

TEST(DemoProject, CameraMovesUseTheCameraSettingsAndTheTimelineLength) {
  DemoProject p;
  p.timeline = Timeline("a.mov", 10);
  p.camera.placement = CameraPlacement::topLeft;
  EXPECT_FALSE(p.hasCameraMoves());
  EXPECT_EQ(p.cameraPoseBlend(3), CameraPoseBlend::steady({CameraPlacement::topLeft, std::nullopt}));

  const UUID late = p.addCameraMove(99);
  ASSERT_EQ(p.cameraMoves.size(), 1u);
  EXPECT_EQ(p.cameraMoves[0].time, 10);
  EXPECT_EQ(p.cameraMoves[0].placement, CameraPlacement::topLeft);
  EXPECT_FALSE(p.cameraMoves[0].isAutomatic);

  p.upsertCameraMove(3, {1.2, -0.1});
  ASSERT_EQ(p.cameraMoves.size(), 2u);
  EXPECT_EQ(p.cameraMoves[0].position, (UnitPoint2{1, 0}));
  EXPECT_EQ(p.cameraMoves[0].placement, CameraPlacement::topRight);
  const UUID early = p.cameraMoves[0].id;

  EXPECT_EQ(p.clampedMoveTime(early, 9.9), 9.5);
  p.retimeCameraMove(early, 9.9);
  EXPECT_EQ(p.cameraMoves[0].time, 9.5);
  p.setCameraMovePlacement(early, CameraPlacement::bottomLeft);
  EXPECT_EQ(p.cameraMoves[0].pose(), (CameraPose{CameraPlacement::bottomLeft, std::nullopt}));

  const DemoProject before = p;
  p.removeCameraMove(UUID::random());
  EXPECT_EQ(p, before);
  p.removeCameraMove(late);
  EXPECT_EQ(p.cameraMoves.size(), 1u);
}

TEST(DemoProject, CanvasShapeAndQuality) {
  DemoProject p;
  p.export_.fit = ContentFit::fill;
  p.export_.presetID = "youtube-1080";
  p.setCanvasAspect(CanvasAspect::vertical());
  EXPECT_EQ(p.canvas, (Size2{1080, 1920}));
  EXPECT_EQ(p.export_.size, p.canvas);
  EXPECT_EQ(p.export_.fit, ContentFit::fit);
  EXPECT_FALSE(p.export_.presetID);

  struct Case {
    Size2 canvas;
    CanvasQuality quality;
    Size2 expected;
  };
  const Case cases[] = {
      {{1920, 1080}, CanvasQuality::uhd, {3840, 2160}},
      {{1728, 1080}, CanvasQuality::qhd, {2304, 1440}},  // no preset shape: keeps its own
      {{1080, 1350}, CanvasQuality::uhd, {2160, 2700}},
      {{0, 1080}, CanvasQuality::uhd, {3840, 2160}},  // no width: the recording's shape
      {{std::numeric_limits<std::int64_t>::max(), 1},
       CanvasQuality::hd,
       {std::numeric_limits<std::int64_t>::max() - 1, 1080}},
  };
  for (const Case& c : cases) {
    DemoProject q;
    q.canvas = c.canvas;
    q.export_.fit = ContentFit::fill;
    q.export_.presetID = "x";
    q.setCanvasQuality(c.quality);
    EXPECT_EQ(q.canvas, c.expected) << c.canvas.width << "x" << c.canvas.height;
    EXPECT_EQ(q.export_.size, c.expected);
    EXPECT_EQ(q.export_.fit, ContentFit::fill);
    EXPECT_FALSE(q.export_.presetID);
  }
}

TEST(DemoProject, ContentCoverage) {
  DemoProject p;
  EXPECT_EQ(p.contentCoverage(), 1);
  p.canvas = {1080, 1920};
  EXPECT_DOUBLE_EQ(p.contentCoverage(), 0.31640625);
  p.sourceSize = {0, 1080};
  EXPECT_EQ(p.contentCoverage(), 0);
}

TEST(DemoProject, ACameraSetupIsCarriedIntoAProjectWithACamera) {
  const CameraSetup setup(0.3, CameraShape::roundedSquare, CameraPlacement::topLeft, SceneLayout::split);
  DemoProject withoutCamera;
  setup.apply(withoutCamera);
  EXPECT_EQ(withoutCamera, DemoProject{});

  DemoProject p;
  p.cameraAsset = "camera.mov";
  p.camera.position = UnitPoint2{0.2, 0.2};
  setup.apply(p);
  EXPECT_EQ(p.baseScene(), SceneLayout::split);
  EXPECT_EQ(p.camera.size, 0.3);
  EXPECT_EQ(p.camera.placement, CameraPlacement::topLeft);
  EXPECT_FALSE(p.camera.position);
}

// Copies share the large lists until one copy changes them, so undo snapshots cost little.
TEST(DemoProject, CopiesShareTheLargeListsUntilOneChanges) {
  const DemoProject original = fullDocument();
  DemoProject copy = original;
  EXPECT_TRUE(copy.metadata.cursorSamples.sharesStorageWith(original.metadata.cursorSamples));
  EXPECT_TRUE(copy.metadata.micLevels.sharesStorageWith(original.metadata.micLevels));
  EXPECT_TRUE(copy.transcript->words.sharesStorageWith(original.transcript->words));
  EXPECT_TRUE(copy.transcript->envelope.sharesStorageWith(original.transcript->envelope));
  EXPECT_TRUE(copy.cameraFaces.sharesStorageWith(original.cameraFaces));
  EXPECT_TRUE(copy.redactions[0].keyframes.sharesStorageWith(original.redactions[0].keyframes));

  copy.zoomEvents[0].scale = 3;
  copy.cameraFaces.mutate()[0].t = 9;
  EXPECT_EQ(original.zoomEvents[0].scale, 2);
  EXPECT_EQ(original.cameraFaces[0].t, 0.5);
  EXPECT_FALSE(copy.cameraFaces.sharesStorageWith(original.cameraFaces));
  EXPECT_TRUE(copy.metadata.cursorSamples.sharesStorageWith(original.metadata.cursorSamples));
  EXPECT_NE(copy, original);
}

// Equality and hashing cover every field: changing any one of them breaks both.
TEST(DemoProject, EveryFieldCountsForEqualityAndHashing) {
  using Change = std::function<void(DemoProject&)>;
  const Change changes[] = {
      [](DemoProject& p) { p.version = 2; },
      [](DemoProject& p) { p.id = UUID::random(); },
      [](DemoProject& p) { p.name += "!"; },
      [](DemoProject& p) { p.createdAt += std::chrono::milliseconds(1); },
      [](DemoProject& p) { p.modifiedAt += std::chrono::milliseconds(1); },
      [](DemoProject& p) { p.mode = DemoMode::plain; },
      [](DemoProject& p) { p.sourceSize.width += 2; },
      [](DemoProject& p) { p.canvas.height += 2; },
      [](DemoProject& p) { p.timeline.clips.pop_back(); },
      [](DemoProject& p) { p.assetDurations["camera.mov"] = 3; },
      [](DemoProject& p) { p.metadata.duration = 1; },
      [](DemoProject& p) { p.layout = CanvasLayout::single(); },
      [](DemoProject& p) { p.intro.reset(); },
      [](DemoProject& p) { p.outro->text = "Bye"; },
      [](DemoProject& p) { p.background = BackgroundStyle::none(); },
      [](DemoProject& p) { p.screen.padding = 0; },
      [](DemoProject& p) { p.cursor.size = 1; },
      [](DemoProject& p) { p.camera.isEnabled = false; },
      [](DemoProject& p) { p.cameraAsset.reset(); },
      [](DemoProject& p) { p.cameraOffset = 0; },
      [](DemoProject& p) { p.layoutCues.clear(); },
      [](DemoProject& p) { p.cameraMoves[0].time = 3; },
      [](DemoProject& p) { p.cameraFaces.mutate()[0].yaw.reset(); },
      [](DemoProject& p) { p.transcript->localeIdentifier = "fr_FR"; },
      [](DemoProject& p) { p.cameraDirectorStyle = CameraDirectorStyle::tutorial; },
      [](DemoProject& p) { p.screenSceneChanges->push_back(9); },
      [](DemoProject& p) { p.sourceCrop.reset(); },
      [](DemoProject& p) { p.zoomEvents[0].scale = 3; },
      [](DemoProject& p) { p.overlays[0].start = 0; },
      [](DemoProject& p) { p.captions.isEnabled = false; },
      [](DemoProject& p) { p.audioTracks[1].gain = 0.123; },
      [](DemoProject& p) { p.silences[0].isRemoved = false; },
      [](DemoProject& p) { p.voiceover->ducksOtherAudio = false; },
      [](DemoProject& p) { p.redactions[0].isEnabled = false; },
      [](DemoProject& p) { p.redactionSettings.prefersBlur = true; },
      [](DemoProject& p) { p.redactionScan->ranges.clear(); },
      [](DemoProject& p) { p.export_.fps = 24; },
  };
  ASSERT_EQ(std::size(changes), DemoProject::fieldNames.size());
  const DemoProject original = fullDocument();
  const std::size_t originalHash = std::hash<DemoProject>{}(original);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    DemoProject changed = original;
    changes[i](changed);
    EXPECT_NE(changed, original) << DemoProject::fieldNames[i];
    EXPECT_NE(std::hash<DemoProject>{}(changed), originalHash) << DemoProject::fieldNames[i];
  }
}

}  // namespace
}  // namespace vx::DemoProjectTests
