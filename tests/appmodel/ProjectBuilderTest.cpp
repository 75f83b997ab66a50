#include "appmodel/ProjectBuilder.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Real media made once for the whole suite: three seconds of screen and camera, a tone and silence.
class ProjectBuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media = new fs::path(testing::makeTestFolder("builder-media"));
    testing::makeScreenMovie(*media / "recording.mov", 3, 640, 400);
    testing::makeScreenMovieWithSound(*media / "with-sound.mov", 3, 1);
    testing::makeScreenMovie(*media / "camera.mov", 2.5, 320, 240);
    testing::makeMicrophoneFile(*media / "microphone.m4a", 3, false);
    testing::makeMicrophoneFile(*media / "silence.m4a", 3, true);
    // System audio as a recording's movie holds it when the sound server's stream began after the
    // first frame: its track starts 0.4 s in, with a beep at 1.5 s on the movie's clock.
    EXPECT_TRUE(
        testing::ffmpeg("-f lavfi -i testsrc=size=320x180:rate=30 -itsoffset 0.4 -f lavfi -i "
                        "\"aevalsrc='if(between(t,1.1,1.2),0.5*sin(2*PI*1000*t),0)':s=48000:d=2.6\" "
                        "-map 0:v -map 1:a -t 3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " +
                        testing::quoted(*media / "late-sound.mov")));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*media);
    delete media;
  }

  ProjectBuildRequest request(std::optional<std::string> microphone, bool camera) const {
    ProjectBuildRequest r;
    r.result = CaptureResult(*media / "recording.mov",
                             microphone ? std::optional(*media / *microphone) : std::nullopt,
                             camera ? std::optional(*media / "camera.mov") : std::nullopt,
                             RecordingMetadata(3, {640, 400}), {640, 400}, 3, 30);
    r.mode = DemoMode::website;
    r.name = "My demo";
    r.stagingFolder = staging;
    r.now = Date(std::chrono::seconds(1'700'000'000));
    return r;
  }

  static fs::path* media;
  fs::path staging = testing::makeTestFolder("builder-staging");
  void TearDown() override { fs::remove_all(staging); }
};

fs::path* ProjectBuilderTest::media = nullptr;

TEST_F(ProjectBuilderTest, CopiesTheMediaAndAddsTheirTracks) {
  ProjectBuildRequest r = request("microphone.m4a", true);
  r.result.microphoneOffset = -0.25;
  r.result.cameraOffset = 0.1;
  r.cameraSetup = CameraSetup(0.3, CameraShape::roundedSquare, CameraPlacement::topLeft, SceneLayout::split);
  auto built = ProjectBuilder::build(r);
  ASSERT_TRUE(built) << built.error().message();

  EXPECT_EQ(built->package.url, staging / "My demo.recproj");
  for (const char* asset : {"recording.mov", "microphone.m4a", "camera.mov"})
    EXPECT_TRUE(fs::is_regular_file(built->package.assetURL(asset))) << asset;
  // The first save is the model's.
  EXPECT_FALSE(fs::exists(built->package.projectFileURL()));

  const DemoProject& p = built->project;
  ASSERT_EQ(p.audioTracks.size(), 1u);
  const AudioTrack& microphone = p.audioTracks[0];
  EXPECT_EQ(microphone.role, AudioRole::microphone);
  EXPECT_FALSE(microphone.isMuted);
  ASSERT_EQ(microphone.clips.size(), 1u);
  EXPECT_EQ(microphone.clips[0].asset, "microphone.m4a");
  EXPECT_DOUBLE_EQ(microphone.clips[0].sourceStart, 0.25);
  EXPECT_NEAR(p.assetDurations.at("microphone.m4a"), 3, 0.1);
  // The levels are shifted by the offset: two and a half buckets, rounded away from zero, are cut.
  EXPECT_NEAR(static_cast<double>(p.metadata.micLevels.size()), 30 - 3, 1);
  EXPECT_GT(p.metadata.micLevels.get().at(5), 0.05f);

  EXPECT_EQ(p.cameraAsset, "camera.mov");
  EXPECT_DOUBLE_EQ(p.cameraOffset, 0.1);
  EXPECT_TRUE(p.camera.isEnabled);
  EXPECT_NEAR(p.assetDurations.at("camera.mov"), 2.5, 0.1);
  // The recorder's camera setup, since there is a camera.
  EXPECT_EQ(p.baseScene(), SceneLayout::split);
  EXPECT_EQ(p.camera.shape, CameraShape::roundedSquare);
  EXPECT_EQ(p.camera.placement, CameraPlacement::topLeft);
  EXPECT_FALSE(p.camera.position);

  // A free canvas of a 16:10 capture keeps its shape and drops the preset.
  EXPECT_EQ(p.canvas, (Size2{1728, 1080}));
  EXPECT_FALSE(p.export_.presetID);
}

// Offsets read back from a working folder are held against the files they place: one that would
// put the file beside the picture rather than over it is not what the recording did.
TEST_F(ProjectBuilderTest, AnOffsetThatWouldPutAFileBesideThePictureIsNotBelieved) {
  const struct {
    std::optional<double> offset;
    double start, sourceStart, cameraOffset;
  } cases[] = {
      {-0.25, 0, 0.25, -0.25},
      {1.5, 1.5, 0, 1.5},
      {-59.9, 0, 0, 0},  // the whole file before the picture began
      {-6, 0, 0, 0},
      {3, 0, 0, 0},  // after the picture's end
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
      {std::nullopt, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset ? std::to_string(*c.offset) : "none");
    ProjectBuildRequest r = request("microphone.m4a", true);
    r.result.microphoneOffset = c.offset;
    r.result.cameraOffset = c.offset;
    auto built = ProjectBuilder::build(r);
    ASSERT_TRUE(built) << built.error().message();
    const AudioClip& clip = built->project.audioTracks.at(0).clips.at(0);
    EXPECT_DOUBLE_EQ(clip.start, c.start);
    EXPECT_DOUBLE_EQ(clip.sourceStart, c.sourceStart);
    EXPECT_GT(clip.duration, 1.4) << "the sound was lost";
    EXPECT_DOUBLE_EQ(built->project.cameraOffset, c.cameraOffset);
    fs::remove_all(built->package.url);
  }
}

TEST_F(ProjectBuilderTest, ASilentOrUnmeasurableMicrophoneStillGetsItsTrack) {
  auto silent = ProjectBuilder::build(request("silence.m4a", false));
  ASSERT_TRUE(silent) << silent.error().message();
  ASSERT_EQ(silent->project.audioTracks.size(), 1u);
  EXPECT_TRUE(silent->project.audioTracks[0].isMuted);
  EXPECT_FALSE(silent->project.camera.isEnabled);

  // A duration that cannot be read falls back to the recording's.
  ProjectBuildRequest r = request("microphone.m4a", false);
  r.mediaDuration = [](const fs::path&) { return std::nullopt; };
  r.cameraSetup = CameraSetup(0.3, CameraShape::roundedSquare, CameraPlacement::topLeft, SceneLayout::split);
  auto unmeasured = ProjectBuilder::build(r);
  ASSERT_TRUE(unmeasured) << unmeasured.error().message();
  EXPECT_DOUBLE_EQ(unmeasured->project.assetDurations.at("microphone.m4a"), 3);
  EXPECT_DOUBLE_EQ(unmeasured->project.audioTracks.at(0).clips.at(0).duration, 3);
  // Without a camera the setup is not applied.
  EXPECT_EQ(unmeasured->project.camera, CameraSettings{});
  // The same name in the same second: a second package, never a shared one.
  EXPECT_EQ(silent->package.url, staging / "My demo.recproj");
  EXPECT_EQ(unmeasured->package.url, staging / "My demo 2.recproj");
}

// The system audio lies in the screen movie: it gets a track of its own beside the microphone's, at
// the role's gain, playing the movie's sound from its start for the length of the video.
TEST_F(ProjectBuilderTest, AScreenMovieWithSoundGetsASystemAudioTrack) {
  ProjectBuildRequest r = request("microphone.m4a", false);
  r.result.videoURL = *media / "with-sound.mov";
  r.result.microphoneOffset = 0.5;
  auto built = ProjectBuilder::build(r);
  ASSERT_TRUE(built) << built.error().message();
  const DemoProject& p = built->project;
  ASSERT_EQ(p.audioTracks.size(), 2u);
  EXPECT_EQ(p.audioTracks[0].role, AudioRole::microphone);
  const AudioTrack* system = p.audioTrack(AudioRole::system);
  ASSERT_TRUE(system);
  EXPECT_DOUBLE_EQ(system->gain, 0.7);
  EXPECT_FALSE(system->isMuted);
  ASSERT_EQ(system->clips.size(), 1u);
  const AudioClip& clip = system->clips[0];
  EXPECT_EQ(clip.asset, "recording.mov");
  EXPECT_DOUBLE_EQ(clip.start, 0);
  EXPECT_DOUBLE_EQ(clip.sourceStart, 0);
  EXPECT_NEAR(clip.duration, 3, 0.05);
  EXPECT_DOUBLE_EQ(clip.gain, 1);
  EXPECT_DOUBLE_EQ(clip.speed, 1);
  // The microphone keeps its own placement and speech test.
  EXPECT_DOUBLE_EQ(p.audioTrack(AudioRole::microphone)->clips.at(0).start, 0.5);
  EXPECT_FALSE(p.audioTrack(AudioRole::microphone)->isMuted);

  // A screen movie without sound gets none.
  auto silent = ProjectBuilder::build(request(std::nullopt, false));
  ASSERT_TRUE(silent) << silent.error().message();
  EXPECT_FALSE(silent->project.audioTrack(AudioRole::system));
}

// System audio that began after the first frame is placed where its first sample is, so that a beep
// plays with the picture it went with, in the export (rendered from the start) as in the preview
// (rendered from wherever the playhead is).
TEST_F(ProjectBuilderTest, SystemAudioThatBeganLatePlaysAtItsOwnTime) {
  ProjectBuildRequest r = request(std::nullopt, false);
  r.result.videoURL = *media / "late-sound.mov";
  auto built = ProjectBuilder::build(r);
  ASSERT_TRUE(built) << built.error().message();
  const AudioTrack* system = built->project.audioTrack(AudioRole::system);
  ASSERT_TRUE(system && system->clips.size() == 1);
  EXPECT_NEAR(system->clips[0].start, 0.4, 0.03);
  EXPECT_DOUBLE_EQ(system->clips[0].sourceStart, 0);
  EXPECT_NEAR(system->clips[0].duration, 2.6, 0.05);

  const auto beepAt = built->project.timeline.timelineTime(1.5);
  ASSERT_TRUE(beepAt);
  auto mix = AudioMixer(built->project, built->package).build();
  ASSERT_TRUE(mix) << mix.error().message();
  for (const double from : {0.0, 1.0}) {
    AudioMixReader reader(*mix, std::nullopt, nullptr, from);
    std::optional<double> onset;
    while (!onset) {
      const std::int64_t at = reader.position();
      auto block = reader.next(4800);
      ASSERT_TRUE(block) << block.error().message();
      if (block->samples.empty()) break;
      for (std::size_t i = 0; i < block->samples.size(); ++i) {
        if (std::abs(block->samples[i]) > 0.1f) {
          onset = static_cast<double>(at + static_cast<std::int64_t>(i / AudioMixReader::channels)) /
                  AudioMixReader::sampleRate;
          break;
        }
      }
    }
    ASSERT_TRUE(onset) << "no beep in the mix rendered from " << from;
    EXPECT_NEAR(*onset, *beepAt, 0.02) << "rendered from " << from;
  }
}

// A desktop that kept the clicks back: the pointer rests at a button, which turns dark 0.5 s after
// it arrived, and elsewhere where nothing changes. The moment of work is found in the movie itself,
// kept with the events as inferred, and zoomed on; it is counted as no click.
TEST_F(ProjectBuilderTest, WhereTheDesktopKeptTheClicksBackTheMomentsOfWorkComeFromThePictures) {
  const fs::path movie = *media / "button.mov";
  ASSERT_TRUE(
      testing::ffmpeg("-f lavfi -i color=c=0xd0d0d0:size=640x400:rate=30 -vf "
                      "\"drawbox=x=390:y=140:w=40:h=24:color=0x204090:t=fill:enable='gte(t,1.5)'\" -t 4 "
                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                      testing::quoted(movie)));
  const UnitPoint2 home{100.0 / 640, 300.0 / 400}, button{410.0 / 640, 152.0 / 400},
      away{100.0 / 640, 80.0 / 400};
  std::vector<CursorSample> samples;
  for (int i = 0; i <= 120; ++i) {
    const double t = i / 30.0;
    const UnitPoint2 at = t < 0.8   ? UnitPoint2::lerp(home, button, t / 0.8)
                          : t < 3.0 ? button
                          : t < 3.3 ? UnitPoint2::lerp(button, away, (t - 3.0) / 0.3)
                                    : away;
    samples.push_back({t, at});
  }
  ProjectBuildRequest r = request(std::nullopt, false);
  r.result.videoURL = movie;
  r.result.duration = r.result.metadata.duration = 4;
  r.result.metadata.cursorSamples = samples;
  r.result.metadata.health.keyboardCaptured = false;
  auto built = ProjectBuilder::build(r);
  ASSERT_TRUE(built) << built.error().message();
  const auto& clicks = built->project.metadata.clicks.get();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0].isInferred);
  EXPECT_LT(clicks[0].position.distance(button), 0.01);
  EXPECT_GE(clicks[0].t, 0.8);
  EXPECT_LT(clicks[0].t, 1.5);
  ASSERT_EQ(built->project.zoomEvents.size(), 1u);
  EXPECT_TRUE(built->project.zoomEvents[0].isAutomatic);
  EXPECT_LT(built->project.zoomEvents[0].start, 1.5);
  EXPECT_GT(built->project.zoomEvents[0].end(), 1.5);
  EXPECT_EQ(built->report.clicksDetected, 0);

  // Where the input was read, no clicks are no clicks: nothing is taken from the pictures.
  r.result.metadata.health.keyboardCaptured = true;
  auto read = ProjectBuilder::build(r);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_TRUE(read->project.metadata.clicks.empty());
  EXPECT_TRUE(read->project.zoomEvents.empty());
  fs::remove(movie);
}

TEST_F(ProjectBuilderTest, FilesNamedButMissingAreSkippedAndAMissingScreenMovieFails) {
  auto built = ProjectBuilder::build(request("gone.m4a", false));
  ASSERT_TRUE(built) << built.error().message();
  EXPECT_TRUE(built->project.audioTracks.empty());
  EXPECT_TRUE(built->project.metadata.micLevels.empty());
  EXPECT_EQ(built->project.assetDurations.size(), 1u);

  ProjectBuildRequest r = request(std::nullopt, false);
  r.result.videoURL = *media / "nothing.mov";
  auto failed = ProjectBuilder::build(r);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ProjectPackageError::Kind::importFailed);
  EXPECT_EQ(failed.error().message().rfind("Couldn't import the file: nothing.mov", 0), 0u)
      << failed.error().message();
  // The package folder stays where it was made.
  EXPECT_TRUE(fs::is_directory(staging / "My demo 2.recproj" / "assets"));
}

}  // namespace
}  // namespace vx
