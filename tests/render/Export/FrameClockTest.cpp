#include "render/Export/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Project/DemoProject.h"
#include "render/Export/ExportProgress.h"
#include "render/Export/MovieSettings.h"

namespace vx {
namespace {

TitleCard titleCard(std::string text, double seconds) {
  TitleCard c;
  c.text = std::move(text);
  c.duration = seconds;
  return c;
}

TEST(FrameClock, FrameCountsRoundHalvesUpAndNeverFallBelowOne) {
  struct Case {
    std::int64_t fps;
    double duration;
    std::int64_t frames;
  };
  for (const Case& c : std::vector<Case>{
           {30, 0.05, 2}, {24, 0.05, 1}, {30, 1.25, 38}, {30, 1.0, 30}, {1, 0.05, 1}, {240, 2.0, 480}}) {
    EXPECT_EQ(FrameClock::frameCount(c.fps, c.duration), c.frames)
        << c.fps << " fps × " << c.duration << " s";
  }
}

TEST(FrameClock, EffectiveDurationCountsVoiceoverCardsAndAFloor) {
  DemoProject project;
  project.timeline = Timeline("screen.mov", 0.01);
  EXPECT_DOUBLE_EQ(FrameClock::effectiveDuration(project), 0.05);

  project.timeline = Timeline("screen.mov", 4);
  VoiceoverPlan plan;
  VoiceoverSegment line = VoiceoverSegment::line("Hello");
  line.start = 1;
  line.audioDuration = 3;  // ends exactly with the timeline
  line.trailingPause = 0;
  plan.segments = {line};
  project.voiceover = plan;
  EXPECT_DOUBLE_EQ(FrameClock::effectiveDuration(project), 4);
  plan.segments[0].audioDuration = 5;
  project.voiceover = plan;
  EXPECT_DOUBLE_EQ(FrameClock::effectiveDuration(project), 6);

  project.voiceover.reset();
  project.intro = titleCard(" \t", 2);  // blank: takes no time
  project.outro = titleCard("Thanks", 1.5);
  EXPECT_DOUBLE_EQ(FrameClock::effectiveDuration(project), 5.5);
  EXPECT_DOUBLE_EQ(FrameClock::slot(project, 0, 1.0 / 30).sourceTime, 0);
  project.intro = titleCard("Welcome", 2);
  EXPECT_DOUBLE_EQ(FrameClock::effectiveDuration(project), 7.5);
}

TEST(FrameClock, IntroSlotsReadTheRecordingBeforeItsStart) {
  DemoProject project;
  project.timeline = Timeline("screen.mov", 3);
  project.intro = titleCard("Welcome", 2);
  const double step = 1.0 / 30;
  const FrameClock::Slot first = FrameClock::slot(project, 0, step);
  EXPECT_DOUBLE_EQ(first.presentationTime, 0);
  EXPECT_DOUBLE_EQ(first.sourceTime, -2);
  EXPECT_EQ(first.clip, nullptr);
  const FrameClock::Slot later = FrameClock::slot(project, 75, step);
  EXPECT_DOUBLE_EQ(later.presentationTime, 75 * step);
  EXPECT_NEAR(later.sourceTime, 0.5, 1e-9);
  ASSERT_NE(later.clip, nullptr);
  EXPECT_EQ(later.clip->asset, "screen.mov");
}

TEST(ExportProgress, FractionIsZeroWithoutFrames) {
  EXPECT_EQ((ExportProgress{5, 0, "Rendering"}).fraction(), 0);
  EXPECT_DOUBLE_EQ((ExportProgress{5, 20, "Rendering"}).fraction(), 0.25);
}

TEST(MovieSettings, CodecsContainersAndKeyFrames) {
  ExportSettings s({1280, 720}, 30, VideoCodecChoice::h264, ExportContainer::mp4, ContentFit::fit, 5'000'000,
                   false, std::nullopt, true);
  const VideoSettings h264 = MovieSettings::videoSettings(s, {1280, 720});
  EXPECT_EQ(h264.codec, VideoCodec::h264);
  EXPECT_EQ(h264.compression.profileLevel, VideoProfile::h264High);
  EXPECT_EQ(h264.compression.maxKeyFrameInterval, 60);
  EXPECT_EQ(h264.compression.averageBitRate, 5'000'000);
  EXPECT_TRUE(h264.compression.allowFrameReordering);
  EXPECT_EQ(h264.expectedFrameRate, 30);
  EXPECT_EQ(MovieSettings::fileOptions(s), (MovieFileOptions{MovieFileType::mpeg4, true}));

  s.codec = VideoCodecChoice::hevc;
  s.container = ExportContainer::mov;
  EXPECT_EQ(MovieSettings::videoSettings(s, {1280, 720}).compression.profileLevel, VideoProfile::hevcMain);
  EXPECT_EQ(MovieSettings::fileOptions(s), (MovieFileOptions{MovieFileType::quickTime, false}));

  s.codec = VideoCodecChoice::proRes422;
  const VideoSettings proRes = MovieSettings::videoSettings(s, {1280, 720});
  EXPECT_EQ(proRes.codec, VideoCodec::proRes422);
  EXPECT_EQ(proRes.compression.averageBitRate, 0);
  EXPECT_EQ(proRes.compression.maxKeyFrameInterval, 0);
  EXPECT_EQ(proRes.expectedFrameRate, 0);
  EXPECT_EQ(proRes.width, 1280);
  EXPECT_EQ(proRes.height, 720);
}

}  // namespace
}  // namespace vx
