#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/Project/ClipMuting.h"
#include "core/Project/ClipTrimming.h"
#include "tests/core/Project/TimelineEditFixture.h"

namespace vx {
namespace {

using namespace vx::testing;

// A clip [0, 10) from source 3 on a 20-second asset, followed by a clip [10, 12).
DemoProject trimmable(double speed = 1, double assetLength = 20) {
  DemoProject p = projectWith(Timeline({videoClip(0, 3, 10, speed), videoClip(10, 30, 2, 1, "other.mov")}));
  p.assetDurations = {{"screen.mov", assetLength}, {"other.mov", 40}, {"microphone.m4a", 20}};
  return p;
}

TEST(ClipTrimming, HeadroomAndBounds) {
  struct Case {
    double speed, assetLength;
    double leading, trailing;
    ClipTrimming::TrimBounds leadingBounds, trailingBounds;
  };
  const Case cases[] = {
      {1, 20, 3, 7, {-3, 9.9}, {0.1, 17}},
      {2, 30, 1.5, 3.5, {-1.5, 9.9}, {0.1, 13.5}},  // source 3 to 23 of 30
      {1, 5, 3, 0, {-3, 9.9}, {0.1, 10}},           // the clip already reaches past the asset's end
  };
  for (const Case& c : cases) {
    const DemoProject p = trimmable(c.speed, c.assetLength);
    const UUID id = p.timeline.clips[0].id;
    EXPECT_EQ(ClipTrimming::headroom(p, id, ClipEdge::leading), c.leading) << c.speed;
    EXPECT_EQ(ClipTrimming::headroom(p, id, ClipEdge::trailing), c.trailing) << c.speed;
    EXPECT_EQ(ClipTrimming::trimBounds(p, id, ClipEdge::leading, 0.1), c.leadingBounds) << c.speed;
    EXPECT_EQ(ClipTrimming::trimBounds(p, id, ClipEdge::trailing, 0.1), c.trailingBounds) << c.speed;
  }
  const DemoProject p = trimmable();
  EXPECT_EQ(ClipTrimming::headroom(p, UUID::random(), ClipEdge::leading), 0);
  EXPECT_EQ(ClipTrimming::trimBounds(p, UUID::random(), ClipEdge::trailing, 0.1), std::nullopt);
}

TEST(ClipTrimming, AClipTooShortForTheMinimumCannotBeTrimmed) {
  DemoProject p = projectWith(Timeline({videoClip(0, 0, 0.05)}));
  p.assetDurations = {{"screen.mov", 0.05}};
  const DemoProject before = p;
  const UUID id = p.timeline.clips[0].id;
  for (ClipEdge edge : {ClipEdge::leading, ClipEdge::trailing}) {
    EXPECT_EQ(ClipTrimming::trimBounds(p, id, edge, 0.1), std::nullopt);
    EXPECT_FALSE(ClipTrimming::trimClip(p, id, edge, 0.02, 0.1));
  }
  EXPECT_EQ(p, before);
}

TEST(ClipTrimming, TargetsAreLimitedAndTinyChangesAreNone) {
  DemoProject p = trimmable();
  const UUID id = p.timeline.clips[0].id;
  const DemoProject before = p;
  EXPECT_FALSE(ClipTrimming::trimClip(p, id, ClipEdge::trailing, 10.0000005, 0.1));
  EXPECT_FALSE(ClipTrimming::trimClip(p, id, ClipEdge::leading, -0.0000005, 0.1));
  EXPECT_FALSE(ClipTrimming::trimClip(p, UUID::random(), ClipEdge::trailing, 5, 0.1));
  EXPECT_EQ(p, before);

  ASSERT_TRUE(ClipTrimming::trimClip(p, id, ClipEdge::trailing, 25, 0.1));
  EXPECT_EQ(p.timeline.clips[0].duration, 17);  // the upper bound: the asset's end
  EXPECT_EQ(p.timeline.clips[0].id, id);
  EXPECT_EQ(p.timeline.clips[1].start, 17);
}

TEST(ClipTrimming, ShorteningRippleDeletes) {
  struct Case {
    ClipEdge edge;
    double to;
    TimeRange remaining;
    double sourceStart;
    bool keepsID;
  };
  const Case cases[] = {
      {ClipEdge::trailing, 6, {0, 6}, 3, true},
      {ClipEdge::leading, 4, {0, 6}, 7, false},  // what remains is the second half of a split
  };
  for (const Case& c : cases) {
    DemoProject p = trimmable();
    const UUID id = p.timeline.clips[0].id;
    p.zoomEvents = {zoomAt(11, 0.5)};
    ASSERT_TRUE(ClipTrimming::trimClip(p, id, c.edge, c.to, 0.1));
    EXPECT_EQ(p.timeline.clips[0].range(), c.remaining);
    EXPECT_EQ(p.timeline.clips[0].sourceStart, c.sourceStart);
    EXPECT_EQ(p.timeline.clips[0].id == id, c.keepsID);
    EXPECT_EQ(p.timeline.clips[1].start, 6);
    EXPECT_EQ(p.zoomEvents[0].start, 7);  // everything after the clip moved 4 earlier
  }
}

TEST(ClipTrimming, LengtheningTheLeadingEdgeShowsMoreAndGrowsTheRecordedSound) {
  DemoProject p = trimmable();
  const UUID id = p.timeline.clips[0].id;
  p.zoomEvents = {zoomAt(0, 1), zoomAt(11, 0.5)};
  p.overlays = {overlayAt(3, 1)};
  p.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 1, 10)}),
                   audioTrack(AudioRole::music, {audioClip(0, 1, 10)})};

  ASSERT_TRUE(ClipTrimming::trimClip(p, id, ClipEdge::leading, -2, 0.1));
  const VideoClip& clip = p.timeline.clips[0];
  EXPECT_EQ(clip.id, id);
  EXPECT_EQ(clip.range(), (TimeRange{0, 12}));
  EXPECT_EQ(clip.sourceStart, 1);
  EXPECT_EQ(p.timeline.clips[1].start, 12);
  EXPECT_EQ(p.zoomEvents[0].start, 2);
  EXPECT_EQ(p.zoomEvents[1].start, 13);
  EXPECT_EQ(p.overlays[0].start, 5);
  // Moved to 2 with the insert, then grown back by the one second of file before it.
  const AudioClip& mic = p.audioTracks[0].clips[0];
  EXPECT_EQ(std::vector({mic.start, mic.sourceStart, mic.duration}), std::vector<double>({1, 0, 11}));
  // Music never grows.
  const AudioClip& music = p.audioTracks[1].clips[0];
  EXPECT_EQ(std::vector({music.start, music.sourceStart, music.duration}), std::vector<double>({2, 1, 10}));
}

TEST(ClipTrimming, LengtheningTheTrailingEdgeGrowsSoundThatEndsThere) {
  DemoProject p = trimmable();
  const UUID id = p.timeline.clips[0].id;
  p.zoomEvents = {zoomAt(10, 1), zoomAt(9, 2)};
  p.audioTracks = {
      audioTrack(AudioRole::microphone, {audioClip(0, 3, 10.0005), audioClip(1, 0, 8)}),
      audioTrack(AudioRole::system, {audioClip(0, 4, 10)}),  // its file goes on for 6 s more
      audioTrack(AudioRole::music, {audioClip(0, 0, 10)}),
  };
  ASSERT_TRUE(ClipTrimming::trimClip(p, id, ClipEdge::trailing, 13, 0.1));
  EXPECT_EQ(p.timeline.clips[0].range(), (TimeRange{0, 13}));
  EXPECT_EQ(p.timeline.clips[0].sourceStart, 3);
  EXPECT_EQ(p.timeline.clips[1].start, 13);
  EXPECT_EQ(p.zoomEvents[0].start, 13);
  EXPECT_EQ(p.zoomEvents[1].range(), (TimeRange{9, 2}));            // started before the edge: not stretched
  EXPECT_NEAR(p.audioTracks[0].clips[0].duration, 13.0005, 1e-12);  // met the edge within 1 ms
  EXPECT_EQ(p.audioTracks[0].clips[1].duration, 8);                 // did not meet it
  EXPECT_EQ(p.audioTracks[1].clips[0].duration, 13);
  EXPECT_EQ(p.audioTracks[2].clips[0].duration, 10);  // a music clip ending at the edge does not grow
}

// A clip split in two over one long microphone clip: growing either half at the split must cut the
// sound there too, or everything after the edge would play ahead of its picture.
TEST(ClipTrimming, LengtheningAtASplitKeepsTheSoundInStep) {
  struct Case {
    ClipEdge edge;
    double to;
    std::vector<TimeRange> sound;
    std::vector<double> sourceStarts;
  };
  const Case cases[] = {
      {ClipEdge::leading, 4, {{0, 5}, {5, 6}}, {0, 4}},   // the second half shows 4 … 5 again
      {ClipEdge::trailing, 6, {{0, 6}, {6, 5}}, {0, 5}},  // the first half shows 5 … 6 again
  };
  for (const Case& c : cases) {
    DemoProject p = projectWith(continuousClips({5, 5}));
    p.assetDurations = {{"screen.mov", 10}, {"microphone.m4a", 10}};
    AudioClip clip = audioClip(0, 0, 10);
    clip.fadeIn = 0.1;
    clip.fadeOut = 0.2;
    p.audioTracks = {audioTrack(AudioRole::microphone, {clip})};
    const UUID half = p.timeline.clips[c.edge == ClipEdge::leading ? 1 : 0].id;
    ASSERT_TRUE(ClipTrimming::trimClip(p, half, c.edge, c.to, 0.1));
    const auto& sound = p.audioTracks[0].clips;
    ASSERT_EQ(sound.size(), c.sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) {
      EXPECT_NEAR(sound[i].start, c.sound[i].start, 1e-12) << i;
      EXPECT_NEAR(sound[i].duration, c.sound[i].duration, 1e-12) << i;
      EXPECT_NEAR(sound[i].sourceStart, c.sourceStarts[i], 1e-12) << i;
      const double middle = sound[i].start + sound[i].duration / 2;
      EXPECT_NEAR(sound[i].sourceStart + sound[i].duration / 2, *p.timeline.sourceTime(middle), 1e-12) << i;
    }
    EXPECT_EQ(sound[0].id, clip.id);
    EXPECT_EQ(std::pair(sound[0].fadeIn, sound[0].fadeOut), std::pair(0.1, 0.0));
    EXPECT_EQ(std::pair(sound[1].fadeIn, sound[1].fadeOut), std::pair(0.0, 0.2));
  }
}

TEST(ClipTrimming, GrowAudioGoesOnlyAsFarAsTheFile) {
  DemoProject p = projectWith(continuousClips({10}));
  p.assetDurations = {{"microphone.m4a", 11}};
  p.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 0, 10), audioClip(10, 0.5, 2)})};
  ClipTrimming::growAudio(p, 10, ClipEdge::trailing, 3);
  EXPECT_EQ(p.audioTracks[0].clips[0].duration, 11);
  ClipTrimming::growAudio(p, 10, ClipEdge::leading, 3);
  const AudioClip& later = p.audioTracks[0].clips[1];
  EXPECT_EQ(std::vector({later.start, later.sourceStart, later.duration}),
            std::vector<double>({9.5, 0, 2.5}));
  const DemoProject before = p;
  ClipTrimming::growAudio(p, 11, ClipEdge::trailing, 0.000001);
  EXPECT_EQ(p, before);
}

TEST(ClipMuting, FlagsAndRanges) {
  DemoProject p = projectWith(continuousClips({2, 3, 1}));
  const auto& clips = p.timeline.clips;
  EXPECT_TRUE(ClipMuting::setMuted(p, true, clips[0].id));
  EXPECT_TRUE(ClipMuting::setMuted(p, true, clips[1].id));
  EXPECT_FALSE(ClipMuting::setMuted(p, true, clips[1].id));
  EXPECT_FALSE(ClipMuting::setMuted(p, false, clips[2].id));
  EXPECT_FALSE(ClipMuting::setMuted(p, true, UUID::random()));
  // Neighbouring muted clips are not joined.
  EXPECT_EQ(ClipMuting::mutedRanges(p), (std::vector<TimeRange>{{0, 2}, {2, 3}}));
  EXPECT_TRUE(ClipMuting::setMuted(p, false, clips[0].id));
  EXPECT_EQ(ClipMuting::mutedRanges(p), (std::vector<TimeRange>{{2, 3}}));
}

}  // namespace
}  // namespace vx
