#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Project/ItemResizing.h"
#include "tests/core/Project/TimelineEditFixture.h"

namespace vx {
namespace {

using namespace vx::testing;

TEST(ItemResizing, ZoomKeepsRoomForItsRamps) {
  struct Case {
    double start, duration, rampIn, rampOut;
    double newStart, newDuration, newRampIn, newRampOut;
  };
  const Case cases[] = {
      {-1, 0.2, 0.5, 0.5, 0, 0.3, 0.135, 0.135},  // floors, ramps share 90 % of 0.3 s
      {2, 4, 1, 1, 2, 4, 1, 1},                   // 2 ≤ 3.6: unchanged
      {1, 1, 0.6, 0.3, 1, 1, 0.6, 0.3},           // exactly 90 %
      {1, 1, 1.5, 0.5, 1, 1, 0.675, 0.225},       // proportion kept
      {1, 1, 0, 0, 1, 1, 0, 0},
      {std::nan(""), std::nan(""), 0.1, 0.1, 0, 0.3, 0.1, 0.1},
  };
  for (const Case& c : cases) {
    ZoomEvent zoom = zoomAt(5, 1, c.rampIn, c.rampOut);
    ItemResizing::resize(zoom, c.start, c.duration);
    EXPECT_EQ(zoom.start, c.newStart) << c.start << " " << c.duration;
    EXPECT_EQ(zoom.duration, c.newDuration) << c.start << " " << c.duration;
    EXPECT_NEAR(zoom.rampIn, c.newRampIn, 1e-12) << c.start << " " << c.duration;
    EXPECT_NEAR(zoom.rampOut, c.newRampOut, 1e-12) << c.start << " " << c.duration;
  }
}

TEST(ItemResizing, CaptionWordsTravelWithTheirCue) {
  CaptionCue cue = cueAt(5, 2, {{"one", 5.2, 5.6}, {"two", 5.75, 6.5}});
  ItemResizing::move(cue, -3);
  EXPECT_EQ(cue.start, 0);
  EXPECT_EQ(cue.duration, 2);
  ASSERT_EQ(cue.words.size(), 2u);
  EXPECT_NEAR(cue.words[0].start, 0.2, 1e-12);
  EXPECT_NEAR(cue.words[0].end, 0.6, 1e-12);
  EXPECT_EQ(cue.words[1].text, "two");
  EXPECT_NEAR(cue.words[1].start, 0.75, 1e-12);
  ItemResizing::move(cue, 10);
  EXPECT_EQ(cue.start, 10);
  EXPECT_NEAR(cue.words[1].end, 11.5, 1e-12);
}

TEST(ItemResizing, FreelyPlacedRoles) {
  for (AudioRole role : allCases<AudioRole>()) {
    EXPECT_EQ(isFreelyPlaced(role), role == AudioRole::voiceover || role == AudioRole::music)
        << rawValue(role);
  }
}

TEST(ItemResizing, AudioClipStaysInsideItsFile) {
  struct Case {
    const char* name;
    bool knowsFileLength;
    double start, duration;
    double newStart, newSourceStart, newDuration;
  };
  // A music clip at 10 from 2 s into its file, 5 s long; the file is 30 s long.
  const Case cases[] = {
      {"earlier than the file allows: the end stays", true, 7, 9, 8, 0, 8},
      {"moved later", true, 12, 5, 12, 4, 5},
      {"longer than the file", true, 20, 30, 20, 12, 18},
      {"without the file's length it cannot pass its current end", false, 10, 20, 10, 2, 5},
      {"a zero length", true, 10, 0, 10, 2, 0.05},
      {"before 0", true, -4, 3, 8, 0, 0.05},
  };
  for (const Case& c : cases) {
    DemoProject p;
    if (c.knowsFileLength) p.assetDurations = {{"music.m4a", 30}};
    AudioClip clip = audioClip(10, 2, 5, 1, "music.m4a");
    clip.gain = 0.4;
    clip.fadeOut = 1.2;
    const AudioClip other = audioClip(20, 0, 3, 1, "music.m4a");
    p.audioTracks = {audioTrack(AudioRole::voiceover, {audioClip(10, 2, 5, 1, "music.m4a")}),
                     audioTrack(AudioRole::music, {other, clip})};
    ItemResizing::trimAudioClip(p, clip.id, AudioRole::music, c.start, c.duration);
    const AudioClip& trimmed = p.audioTracks[1].clips[1];
    EXPECT_NEAR(trimmed.start, c.newStart, 1e-12) << c.name;
    EXPECT_NEAR(trimmed.sourceStart, c.newSourceStart, 1e-12) << c.name;
    EXPECT_NEAR(trimmed.duration, c.newDuration, 1e-12) << c.name;
    EXPECT_EQ(trimmed.id, clip.id) << c.name;
    EXPECT_EQ(trimmed.gain, 0.4) << c.name;
    EXPECT_EQ(trimmed.fadeOut, 1.2) << c.name;
    EXPECT_EQ(p.audioTracks[1].clips[0], other) << c.name;
    EXPECT_EQ(p.audioTracks[0].clips[0].start, 10) << c.name;  // another role's track is not touched
  }
}

TEST(ItemResizing, AudioClipAtHalfSpeedMapsItsFileAtThatSpeed) {
  DemoProject p;
  p.assetDurations = {{"music.m4a", 30}};
  const AudioClip clip = audioClip(10, 2, 4, 0.5, "music.m4a");
  p.audioTracks = {audioTrack(AudioRole::music, {clip})};
  ItemResizing::trimAudioClip(p, clip.id, AudioRole::music, 4, 10);
  const AudioClip& trimmed = p.audioTracks[0].clips[0];
  // The file begins 4 s of timeline before the clip; the request ends at 14 and stays there.
  EXPECT_EQ(trimmed.start, 6);
  EXPECT_EQ(trimmed.sourceStart, 0);
  EXPECT_EQ(trimmed.duration, 8);
}

TEST(ItemResizing, MissingTrackOrClipChangesNothing) {
  DemoProject p;
  const AudioClip clip = audioClip(10, 2, 5);
  p.audioTracks = {audioTrack(AudioRole::music, {clip})};
  const DemoProject before = p;
  ItemResizing::trimAudioClip(p, clip.id, AudioRole::voiceover, 0, 1);
  ItemResizing::trimAudioClip(p, UUID::random(), AudioRole::music, 0, 1);
  EXPECT_EQ(p, before);
}

TEST(ItemResizing, AudioClipOfASecondTrackOfItsRoleIsFoundByTrackID) {
  DemoProject p;
  p.assetDurations = {{"music.m4a", 30}};
  const AudioClip first = audioClip(0, 0, 5, 1, "music.m4a");
  const AudioClip second = audioClip(10, 2, 5, 1, "music.m4a");
  p.audioTracks = {audioTrack(AudioRole::music, {first}), audioTrack(AudioRole::music, {second})};
  ItemResizing::trimAudioClip(p, second.id, AudioRole::music, 12, 5);
  EXPECT_EQ(p.audioTracks[1].clips[0], second) << "the role form looks in the first track only";
  ItemResizing::trimAudioClip(p, second.id, p.audioTracks[1].id, 12, 5);
  EXPECT_EQ(p.audioTracks[1].clips[0].start, 12);
  EXPECT_EQ(p.audioTracks[1].clips[0].sourceStart, 4);
  EXPECT_EQ(p.audioTracks[0].clips[0], first);
  const DemoProject before = p;
  ItemResizing::trimAudioClip(p, second.id, UUID::random(), 0, 1);
  ItemResizing::trimAudioClip(p, second.id, p.audioTracks[0].id, 0, 1);
  EXPECT_EQ(p, before) << "an unknown track, or a clip of another track";
}

TEST(ItemResizing, AFileShorterThanTheClipsPlaceInItLeavesTheShortestClip) {
  DemoProject p;
  p.assetDurations = {{"music.m4a", 3}};
  const AudioClip clip = audioClip(10, 5, 4, 1, "music.m4a");
  p.audioTracks = {audioTrack(AudioRole::music, {clip})};
  EXPECT_EQ(ItemResizing::audioFileLength(p, clip), 3);
  ItemResizing::trimAudioClip(p, clip.id, p.audioTracks[0].id, 11, 4);
  const AudioClip& trimmed = p.audioTracks[0].clips[0];
  EXPECT_EQ(trimmed.start, 11);
  EXPECT_EQ(trimmed.sourceStart, 6);
  EXPECT_EQ(trimmed.duration, ItemResizing::kShortestAudioClip);
  p.assetDurations.clear();
  EXPECT_EQ(ItemResizing::audioFileLength(p, trimmed), 6 + ItemResizing::kShortestAudioClip);
}

}  // namespace
}  // namespace vx
