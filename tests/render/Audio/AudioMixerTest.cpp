#include "render/Audio/AudioMixer.h"

#include <gtest/gtest.h>

#include "core/Util/AtomicFile.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/ClickSound.h"
#include "render/Audio/EnhancementCoordinator.h"
#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

AudioClip clip(std::string asset, double start, double duration, double speed = 1, double gain = 1) {
  return AudioClip(UUID::random(), std::move(asset), start, 0, duration, gain, 0, 0, speed);
}

AudioTrack track(AudioRole role, std::vector<AudioClip> clips, double gain = 1) {
  return AudioTrack(UUID::random(), role, std::move(clips), gain);
}

// A package whose assets folder holds a 440 Hz tone of 12 s at half scale, as "tone.wav".
struct Fixture {
  testing::ScratchFolder scratch{"mix"};
  fs::path folder = scratch.path();
  ProjectPackage package{folder / "demo.recproj"};
  DemoProject project;
  EnhancementCoordinator coordinator;

  Fixture() {
    fs::create_directories(package.assetsURL());
    testing::writeWav(package.assetURL("tone.wav"), {testing::sine(12, 440, 0.5f, 48'000)}, 48'000);
    project.timeline = Timeline("screen.mov", 20);
  }

  AudioMixer mixer() const {
    AudioMixer m(project, package);
    m.coordinator = const_cast<EnhancementCoordinator*>(&coordinator);
    return m;
  }
};

float level(const AudioMixer::Result& r, std::size_t input, double t) { return r.audioMix->inputParameters.at(input).volume(t); }

TEST(AudioMixInputParameters, LevelsFollowSetsRampsAndSilences) {
  AudioMixInputParameters p;
  EXPECT_EQ(p.volume(3), 1);
  p.setVolume(0.8f, 0);
  p.setVolumeRamp(0, 0.8f, {1, 2});
  p.setVolume(0.4f, 5);
  p.silence({6, 1});
  struct Case {
    double t;
    float level;
  };
  for (const Case& c : std::vector<Case>{{0.5, 0.8f}, {1, 0}, {2, 0.4f}, {3, 0.8f}, {4.9, 0.8f}, {5, 0.4f}, {6.5, 0}, {7, 0.4f}}) {
    EXPECT_FLOAT_EQ(p.volume(c.t), c.level) << c.t;
  }
  std::vector<float> filled(8);
  p.fill(0.5, 1, filled);
  for (std::size_t i = 0; i < filled.size(); ++i) EXPECT_FLOAT_EQ(filled[i], p.volume(0.5 + static_cast<double>(i))) << i;
}

TEST(AudioMixer, NoAudioGivesNoMix) {
  Fixture f;
  f.project.cursor.clickSound = true;  // but there are no clicks
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->hasAudio);
  EXPECT_FALSE(r->audioMix);
  EXPECT_FALSE(r->usesSpeedChanges);
  EXPECT_TRUE(r->composition.tracks.empty());
  EXPECT_FALSE(fs::exists(f.package.assetURL(ClickSound::assetName)));
}

TEST(AudioMixer, DucksUnderTheVoiceoverByRole) {
  Fixture f;
  VoiceoverPlan plan;
  plan.ducksOtherAudio = true;
  plan.duckAmount = 0.5;
  VoiceoverSegment line = VoiceoverSegment::line("Here is the menu");
  line.start = 2.1;
  line.audioDuration = 2;
  plan.segments = {line};
  f.project.voiceover = plan;
  f.project.audioTracks = {track(AudioRole::music, {clip("tone.wav", 2, 6)}, 0.5), track(AudioRole::microphone, {clip("tone.wav", 0, 5)}),
                           track(AudioRole::voiceover, {clip("tone.wav", 2.1, 2)})};
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->hasAudio);
  ASSERT_EQ(r->audioMix->inputParameters.size(), 3u);
  // Music: 0.5 of its level of 0.5 lost as 0.6 (the plan's 0.5 + 0.1), from the clip's start (the
  // window opens 0.1 s after it) down to 0.2 by the window's start, back up over 0.22 s at its end.
  EXPECT_FLOAT_EQ(level(*r, 0, 2.0), 0.5f);
  EXPECT_NEAR(level(*r, 0, 2.11), 0.5f * 0.4f, 1e-6);
  EXPECT_NEAR(level(*r, 0, 3.5), 0.5f * 0.4f, 1e-6);
  EXPECT_NEAR(level(*r, 0, 4.11), 0.2f + 0.3f * 0.01f / 0.22f, 1e-5);
  EXPECT_FLOAT_EQ(level(*r, 0, 4.35), 0.5f);
  // Microphone: by the plan's amount; its window ends after the clip, so it ramps up from 0.22 s
  // before the clip's end.
  EXPECT_NEAR(level(*r, 1, 3), 0.5f, 1e-6);
  EXPECT_NEAR(level(*r, 1, 1.95), 1.0f - 0.5f * (0.07f / 0.22f), 1e-5);
  EXPECT_FLOAT_EQ(level(*r, 1, 4.0), 0.5f);
  // The voiceover itself is never ducked.
  EXPECT_FLOAT_EQ(level(*r, 2, 3), 1.0f);

  plan.duckAmount = 0.95;
  f.project.voiceover = plan;
  AudioMixer m = f.mixer();
  EXPECT_DOUBLE_EQ(m.duckAmount(f.project.audioTracks[0]), 0.9);
  EXPECT_DOUBLE_EQ(m.duckAmount(f.project.audioTracks[1]), 0.95);
}

TEST(AudioMixer, FadesMutedRangesAndTheIntroOffset) {
  Fixture f;
  f.project.timeline = Timeline({VideoClip(UUID::random(), "screen.mov", 0, 0, 4, 1, 0, false),
                                 VideoClip(UUID::random(), "screen.mov", 4, 4, 2, 1, 0, true),
                                 VideoClip(UUID::random(), "screen.mov", 6, 6, 6, 1, 0, false)});
  AudioClip faded = clip("tone.wav", 0, 3, 1, 0.8);
  faded.fadeIn = 1;
  faded.fadeOut = 0.5;
  f.project.audioTracks = {track(AudioRole::microphone, {faded, clip("tone.wav", 4 - 1e-7, 2 + 2e-7), clip("tone.wav", 3.5, 4)}),
                           track(AudioRole::music, {clip("tone.wav", 4, 2)})};
  TitleCard intro;
  intro.text = "Welcome";
  intro.duration = 3;
  f.project.intro = intro;
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  // The microphone clip inside the muted range is left out; the music clip there stays, silenced.
  ASSERT_EQ(r->audioMix->inputParameters.size(), 3u);
  EXPECT_NEAR(level(*r, 0, 3.5), 0.4f, 1e-6);  // half way up the fade-in, 3 s later for the intro
  EXPECT_FLOAT_EQ(level(*r, 0, 5), 0.8f);
  EXPECT_NEAR(level(*r, 0, 5.75), 0.4f, 1e-6);  // half way down the fade-out
  EXPECT_FLOAT_EQ(level(*r, 1, 6.9), 1.0f);      // the clip that runs into the muted range
  EXPECT_FLOAT_EQ(level(*r, 1, 7.5), 0.0f);
  EXPECT_FLOAT_EQ(level(*r, 1, 9.1), 1.0f);
  EXPECT_FLOAT_EQ(level(*r, 2, 8), 0.0f);
  EXPECT_EQ(r->composition.tracks.back().segments.at(0).at, 7);
  // Without text the intro moves nothing.
  f.project.intro->text = "  ";
  r = f.mixer().build();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->composition.tracks.back().segments.at(0).at, 4);
}

TEST(AudioMixer, LeavesOutWhatCannotPlayAndFailsOnWhatCannotBeRead) {
  Fixture f;
  AudioClip late = clip("tone.wav", 0, 2);
  late.sourceStart = 12;
  f.project.audioTracks = {track(AudioRole::microphone, {clip("missing.wav", 0, 2), late, clip("tone.wav", 0, 20)})};
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->audioMix->inputParameters.size(), 1u);
  // The file is 12 s long: the clip plays 12 s.
  EXPECT_NEAR(r->composition.tracks.back().segments.at(0).duration, 12, 1e-3);
  EXPECT_TRUE(AtomicFile::write(f.package.assetURL("broken.wav"), "RIFF and nothing else"));
  f.project.audioTracks = {track(AudioRole::microphone, {clip("broken.wav", 0, 2)})};
  r = f.mixer().build();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message().starts_with("Could not read the audio file \"broken.wav\"")) << r.error().message();
}

TEST(AudioMixer, ClickSoundsAtTheClicksThatStayOnTheTimeline) {
  Fixture f;
  f.project.timeline = Timeline({VideoClip(UUID::random(), "screen.mov", 0, 0, 2, 1, 0, false),
                                 VideoClip(UUID::random(), "screen.mov", 2, 5, 5, 1, 0, false)});
  std::vector<ClickEvent> clicks;
  for (double t : {1.0, 1.05, 3.0, 6.0, 0.5}) clicks.emplace_back(UUID::random(), t, UnitPoint2{0.5, 0.5}, MouseButton::left);
  // A moment of work taken from the pictures, which would play at 5.0, was never a press.
  clicks.emplace_back(UUID::random(), 8.0, UnitPoint2{0.5, 0.5}, MouseButton::left).isInferred = true;
  f.project.metadata.clicks = CowVector<ClickEvent>(clicks);
  f.project.cursor.clickSound = true;
  f.project.cursor.clickSoundVolume = 0.3;
  const AudioMixer m = f.mixer();
  EXPECT_EQ(m.clickTimes(), (std::vector<double>{0.5, 1.0, 3.0}));  // 1.05 too close, 3.0 cut out; 6.0 plays at 3.0
  auto r = m.build();
  ASSERT_TRUE(r);
  ASSERT_TRUE(fs::exists(f.package.assetURL(ClickSound::assetName)));
  ASSERT_EQ(r->composition.tracks.size(), 1u);
  EXPECT_EQ(r->composition.tracks[0].segments.size(), 3u);
  EXPECT_FLOAT_EQ(level(*r, 0, 1), 0.3f);
}

TEST(AudioMixer, RendersAClipAtDoubleSpeedInHalfItsTimeWithItsPitch) {
  Fixture f;
  f.project.audioTracks = {track(AudioRole::microphone, {clip("tone.wav", 1, 3, 2)})};
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->usesSpeedChanges);
  const AudioSegment& segment = r->composition.tracks.at(0).segments.at(0);
  EXPECT_DOUBLE_EQ(segment.sourceDuration, 6);
  EXPECT_DOUBLE_EQ(segment.duration, 3);
  AudioMixReader reader(*r);
  std::vector<float> left;
  while (true) {
    auto block = reader.next(10'000);
    ASSERT_TRUE(block) << block.error().message();
    if (block->samples.empty()) break;
    EXPECT_EQ(block->sampleRate, 48'000);
    EXPECT_EQ(block->channels, 2);
    for (std::size_t i = 0; i < block->frameCount(); ++i) left.push_back(block->samples[2 * i]);
  }
  ASSERT_EQ(left.size(), 4u * 48'000);
  EXPECT_LT(testing::rmsDB(left, 0, 48'000), -100);  // before the clip
  const std::vector<float> middle(left.begin() + 60'000, left.begin() + 180'000);
  EXPECT_NEAR(testing::rmsDB(middle), 20 * std::log10(0.5 / std::sqrt(2.0)), 1.5);
  EXPECT_NEAR(testing::dominantFrequency(middle, 48'000, 200, 1000), 440, 5);
}

TEST(AudioMixer, MixesTracksAtTheirLevelsAndStopsWhenCancelled) {
  Fixture f;
  f.project.audioTracks = {track(AudioRole::microphone, {clip("tone.wav", 0, 2, 1, 0.5)})};
  auto r = f.mixer().build();
  ASSERT_TRUE(r);
  AudioMixReader reader(*r, 3.0);
  EXPECT_EQ(reader.totalFrames(), 3 * 48'000);
  auto block = reader.next(48'000);
  ASSERT_TRUE(block);
  // The mono file plays in both channels, at the clip's gain.
  std::vector<float> left, right;
  for (std::size_t i = 0; i < block->frameCount(); ++i) {
    left.push_back(block->samples[2 * i]);
    right.push_back(block->samples[2 * i + 1]);
  }
  EXPECT_EQ(left, right);
  EXPECT_NEAR(testing::rmsDB(left), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.1);
  const std::atomic<bool> cancelled{true};
  AudioMixReader stopped(*r, std::nullopt, &cancelled);
  auto none = stopped.next(48'000);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), AudioMixError::Kind::cancelled);
  EXPECT_FALSE(f.mixer().build(&cancelled));
}

TEST(AudioMixer, ReadsDifferExactlyWhenAnInputOfTheMixChanged) {
  DemoProject base;
  base.timeline = Timeline("screen.mov", 20);
  base.audioTracks = {track(AudioRole::microphone, {clip("tone.wav", 0, 10)})};
  struct Case {
    const char* change;
    std::function<void(DemoProject&)> edit;
    bool differs;
  };
  const Case cases[] = {
      {"nothing", [](DemoProject&) {}, false},
      {"name", [](DemoProject& p) { p.name = "Other"; }, false},
      {"zoom", [](DemoProject& p) { p.zoomEvents.push_back(ZoomEvent{}); }, false},
      {"padding", [](DemoProject& p) { p.screen.padding = 0.2; }, false},
      {"track gain", [](DemoProject& p) { p.audioTracks[0].gain = 0.5; }, true},
      {"track muted", [](DemoProject& p) { p.audioTracks[0].isMuted = true; }, true},
      {"clip muted", [](DemoProject& p) { p.timeline.clips[0].isMuted = true; }, true},
      {"clip speed", [](DemoProject& p) { p.timeline.clips[0].speed = 2; }, true},
      {"trim", [](DemoProject& p) { p.timeline.clips[0].duration = 12; }, true},
      {"intro",
       [](DemoProject& p) {
         p.intro = TitleCard("Hi", "", 2, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                             OverlayAnimation::fade);
       },
       true},
      {"voiceover", [](DemoProject& p) { p.voiceover = VoiceoverPlan{}; }, true},
      {"click sound", [](DemoProject& p) { p.cursor.clickSound = true; }, true},
      {"click volume", [](DemoProject& p) { p.cursor.clickSoundVolume = 0.2; }, true},
      {"clicks", [](DemoProject& p) { p.metadata.clicks.mutate().push_back(ClickEvent{}); }, true},
  };
  for (const Case& c : cases) {
    DemoProject after = base;
    c.edit(after);
    EXPECT_EQ(AudioMixer::readsDiffer(base, after), c.differs) << c.change;
  }
}

}  // namespace
}  // namespace vx
