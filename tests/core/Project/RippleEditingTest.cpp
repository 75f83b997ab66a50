#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Project/ClipLookup.h"
#include "core/Project/ClipTrimming.h"
#include "core/Project/RippleEditing.h"
#include "core/Project/TimelineMath.h"
#include "core/Project/TypingSpeedUp.h"
#include "tests/core/Project/DemoProjectFixture.h"
#include "tests/core/Project/TimelineEditFixture.h"

namespace vx {
namespace {

using namespace vx::testing;

constexpr TimeRange kCut{4, 2};  // a = 4, b = 6

std::vector<TimeRange> spansOf(const std::vector<ZoomEvent>& zooms) {
  std::vector<TimeRange> spans;
  for (const ZoomEvent& z : zooms) spans.push_back({z.start, z.duration});
  return spans;
}

void expectSpansNear(const std::vector<TimeRange>& actual, const std::vector<TimeRange>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << "item " << i;
    EXPECT_NEAR(actual[i].duration, expected[i].duration, 1e-9) << "item " << i;
  }
}

TEST(TimelineMath, SpanRule) {
  struct Case {
    double start, duration;
    std::optional<TimeRange> expected;
  };
  const Case cases[] = {
      {1, 2, TimeRange{1, 2}},                    // ends before the cut
      {2, 2, TimeRange{2, 2}},                    // ends at its start
      {3, 2, TimeRange{3, 1}},                    // ends inside: keeps its head
      {5, 4, TimeRange{4, 3}},                    // starts inside: keeps its tail, from the cut's start
      {6, 2, TimeRange{4, 2}},                    // starts at its end: moves back
      {2, 8, TimeRange{2, 6}},                    // holds the whole cut
      {4.5, 1, std::nullopt},                     // inside
      {4, 2, std::nullopt},                       // exactly the cut
      {3, 1.0005, TimeRange{3, 1}},               // tail below 0 counts as none
      {5.9995, 0.001, std::nullopt},              // 0.0005 left after it: too short
      {3.999, 2.0015, TimeRange{3.999, 0.0015}},  // head 0.001 and tail 0.0005: enough together
  };
  for (const Case& c : cases) {
    const auto mapped = TimelineMath::map(c.start, c.duration, kCut);
    ASSERT_EQ(mapped.has_value(), c.expected.has_value()) << c.start << " " << c.duration;
    if (mapped) {
      EXPECT_NEAR(mapped->start, c.expected->start, 1e-12) << c.start;
      EXPECT_NEAR(mapped->duration, c.expected->duration, 1e-12) << c.start;
    }
  }
}

TEST(TimelineMath, TimeRule) {
  const std::pair<double, std::optional<double>> cases[] = {
      {3, 3}, {3.9999, 3.9999}, {4, std::nullopt}, {5.99, std::nullopt}, {6, 4}, {7.5, 5.5}};
  for (const auto& [time, expected] : cases) EXPECT_EQ(TimelineMath::map(time, kCut), expected) << time;
}

TEST(TimelineMath, PieceRule) {
  using P = TimelineMath::Piece;
  struct Case {
    P clip;
    double speed;
    std::vector<P> expected;
  };
  const Case cases[] = {
      {{0, 0, 10}, 1, {{0, 0, 4}, {4, 6, 4}}},
      {{0, 0, 10}, 2, {{0, 0, 4}, {4, 12, 4}}},  // the tail continues where the file was at b
      {{0, 0, 3}, 1, {{0, 0, 3}}},
      {{7, 20, 1}, 1, {{5, 20, 1}}},
      {{5, 5, 3}, 1, {{4, 6, 2}}},
      {{4.5, 0, 1}, 1, {}},
      {{3.9995, 0, 3}, 1, {{4, 2.0005, 0.9995}}},  // a head of 0.0005 is dropped
  };
  for (const Case& c : cases) {
    const auto pieces = TimelineMath::split(c.clip.start, c.clip.sourceStart, c.clip.duration, kCut, c.speed);
    ASSERT_EQ(pieces.size(), c.expected.size()) << c.clip.start;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].start, c.expected[i].start, 1e-9);
      EXPECT_NEAR(pieces[i].sourceStart, c.expected[i].sourceStart, 1e-9);
      EXPECT_NEAR(pieces[i].duration, c.expected[i].duration, 1e-9);
    }
  }
}

TEST(RippleDelete, ZoomsFollowTheSpanRuleAndKeepRoomForTheirRamps) {
  DemoProject p = projectWith(continuousClips({10}));
  p.zoomEvents = {zoomAt(1, 2),   zoomAt(3, 2),      zoomAt(5, 4, 1, 1),    zoomAt(6, 2),
                  zoomAt(4.5, 1), zoomAt(3, 1.0005), zoomAt(5.9995, 0.001), zoomAt(0, 2, 1.5, 1.5)};
  const TimeRange cut = RippleEditing::removeTimeRange(p, kCut);
  EXPECT_EQ(cut, kCut);
  expectSpansNear(spansOf(p.zoomEvents), {{1, 2}, {3, 1}, {4, 3}, {4, 2}, {3, 1}, {0, 2}});
  // Ramps at most half of the zoom, also on a zoom the cut did not reach.
  EXPECT_EQ(p.zoomEvents[2].rampIn, 1);
  EXPECT_EQ(p.zoomEvents[5].rampIn, 1);
  EXPECT_EQ(p.zoomEvents[5].rampOut, 1);
  EXPECT_NEAR(p.timeline.duration(), 8, 1e-12);
}

TEST(RippleDelete, LayoutCuesMoveButAreNeverDropped) {
  DemoProject p = projectWith(continuousClips({10}));
  p.layoutCues = {layoutCueAt(3), layoutCueAt(4), layoutCueAt(5), layoutCueAt(7)};
  RippleEditing::removeTimeRange(p, kCut);
  std::vector<double> times;
  for (const LayoutCue& cue : p.layoutCues) times.push_back(cue.time);
  EXPECT_EQ(times, (std::vector<double>{3, 4, 4, 5}));
}

TEST(RippleDelete, CaptionsKeepOnlyWordsWhollyOutsideTheCut) {
  DemoProject p = projectWith(continuousClips({10}));
  p.captions.cues = {
      cueAt(2, 8, {{"a", 3, 3.5}, {"b", 3.8, 4.2}, {"c", 4.5, 5}, {"d", 5.5, 6.5}, {"e", 7, 8}}),
      cueAt(4.2, 1, {{"gone", 4.3, 4.8}}),
      cueAt(1, 3.5, {{"f", 4.5, 5}}),  // keeps its head, loses its only word
  };
  RippleEditing::removeTimeRange(p, kCut);
  ASSERT_EQ(p.captions.cues.size(), 2u);
  const CaptionCue& first = p.captions.cues[0];
  EXPECT_EQ(first.start, 2);
  EXPECT_EQ(first.duration, 6);
  EXPECT_EQ(first.text, "caption");
  EXPECT_EQ(first.words, (std::vector<CaptionWord>{{"a", 3, 3.5}, {"e", 5, 6}}));
  EXPECT_EQ(p.captions.cues[1].duration, 3);
  EXPECT_TRUE(p.captions.cues[1].words.empty());
}

TEST(RippleDelete, AudioClipsBecomePiecesWithNewIDs) {
  DemoProject p = projectWith(continuousClips({10}));
  const AudioClip normal = audioClip(0, 0, 10);
  AudioClip fast = audioClip(0, 0, 10, 2, "music.m4a");
  fast.gain = 0.5;
  fast.fadeIn = 0.8;
  const AudioClip before = audioClip(0, 0, 3);
  p.audioTracks = {audioTrack(AudioRole::microphone, {normal, before}), audioTrack(AudioRole::music, {fast})};
  RippleEditing::removeTimeRange(p, kCut);

  const auto& mic = p.audioTracks[0].clips;
  ASSERT_EQ(mic.size(), 3u);
  EXPECT_EQ(std::vector({mic[0].start, mic[0].sourceStart, mic[0].duration}), std::vector<double>({0, 0, 4}));
  EXPECT_EQ(std::vector({mic[1].start, mic[1].sourceStart, mic[1].duration}), std::vector<double>({4, 6, 4}));
  EXPECT_EQ(std::vector({mic[2].start, mic[2].sourceStart, mic[2].duration}), std::vector<double>({0, 0, 3}));
  for (const AudioClip& c : mic) {
    EXPECT_NE(c.id, normal.id);
    EXPECT_NE(c.id, before.id);  // even a clip the cut did not reach
  }
  EXPECT_NE(mic[0].id, mic[1].id);

  const auto& music = p.audioTracks[1].clips;
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[1].sourceStart, 12);
  for (const AudioClip& c : music) {
    EXPECT_EQ(c.speed, 2);
    EXPECT_EQ(c.gain, 0.5);
    EXPECT_EQ(c.fadeIn, 0.8);
    EXPECT_EQ(c.asset, "music.m4a");
  }
}

TEST(RippleDelete, VoiceoverSegmentsAndAnchors) {
  DemoProject p = projectWith(continuousClips({10}));
  VoiceoverPlan plan;
  plan.segments = {segmentAt(5), segmentAt(3, 5), segmentAt(7, 7), segmentAt(1, 2), segmentAt(8)};
  plan.duckAmount = 0.3;
  p.voiceover = plan;
  RippleEditing::removeTimeRange(p, kCut);
  ASSERT_EQ(p.voiceover->segments.size(), 4u);
  const auto& s = p.voiceover->segments;
  EXPECT_EQ(s[0].start, 3);
  EXPECT_EQ(s[0].anchor, 3);  // its anchor lay in the cut: the segment's start
  EXPECT_EQ(s[1].start, 5);
  EXPECT_EQ(s[1].anchor, 5);
  EXPECT_EQ(s[2].anchor, 2);
  EXPECT_EQ(s[3].start, 6);
  EXPECT_EQ(s[3].anchor, std::nullopt);
  EXPECT_EQ(p.voiceover->duckAmount, 0.3);
}

TEST(RippleDelete, OverlaysAndSilencesFollowTheSpanRule) {
  DemoProject p = projectWith(continuousClips({10}));
  p.overlays = {overlayAt(5, 2), overlayAt(4.5, 1)};
  const SilenceSpan silence = silenceAt(7, 1, false);
  p.silences = {silence, silenceAt(4, 2)};
  RippleEditing::removeTimeRange(p, kCut);
  ASSERT_EQ(p.overlays.size(), 1u);
  EXPECT_EQ(p.overlays[0].range(), (TimeRange{4, 1}));
  ASSERT_EQ(p.silences.size(), 1u);
  EXPECT_EQ(p.silences[0], (SilenceSpan{silence.id, 5, 1, false}));
}

TEST(RippleDelete, LeavesSourceTimeCameraMovesAndSettingsAlone) {
  const DemoProject before = fullDocument();
  DemoProject p = before;
  RippleEditing::removeTimeRange(p, {1, 1});
  EXPECT_NE(p.timeline, before.timeline);
  EXPECT_EQ(p.cameraMoves, before.cameraMoves);
  EXPECT_EQ(p.metadata, before.metadata);
  EXPECT_EQ(p.transcript, before.transcript);
  EXPECT_EQ(p.redactions, before.redactions);
  EXPECT_EQ(p.screenSceneChanges, before.screenSceneChanges);
  EXPECT_EQ(p.cameraFaces, before.cameraFaces);
  EXPECT_EQ(p.intro, before.intro);
  EXPECT_EQ(p.outro, before.outro);
  EXPECT_EQ(p.camera, before.camera);
}

TEST(RippleDelete, ListsFollowTheCutTheClipsReallyLost) {
  struct Case {
    const char* name;
    TimeRange asked;
    TimeRange made;
  };
  // Clips [0, 4) and [4, 10): an end within 1 ms of the edge at 4 moves onto it.
  const Case cases[] = {
      {"too short to cut", {4, 0.00005}, {4, 0}},
      {"both ends snap onto one edge", {4.0002, 0.0005}, {4, 0}},
      {"start snaps back", {4.0005, 2}, {4, 2.0005}},
      {"end snaps forward", {2, 1.9995}, {2, 2}},
  };
  for (const Case& c : cases) {
    DemoProject p = projectWith(continuousClips({4, 6}));
    p.zoomEvents = {zoomAt(7, 1)};
    p.layoutCues = {layoutCueAt(8)};
    p.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 0, 10)})};
    const DemoProject before = p;
    const TimeRange cut = RippleEditing::removeTimeRange(p, c.asked);
    EXPECT_NEAR(cut.start, c.made.start, 1e-12) << c.name;
    EXPECT_NEAR(cut.duration, c.made.duration, 1e-12) << c.name;
    if (c.made.duration == 0) {
      EXPECT_EQ(p, before) << c.name;
      continue;
    }
    const double loss = before.duration() - p.duration();
    EXPECT_NEAR(loss, c.made.duration, 1e-12) << c.name;
    EXPECT_NEAR(p.zoomEvents[0].start, 7 - loss, 1e-12) << c.name;
    EXPECT_NEAR(p.layoutCues[0].time, 8 - loss, 1e-12) << c.name;
    const AudioClip& tail = p.audioTracks[0].clips.back();
    EXPECT_NEAR(tail.start, c.made.start, 1e-12) << c.name;
    EXPECT_NEAR(tail.sourceStart, c.made.end(), 1e-12) << c.name;
  }
}

TEST(RemoveAllSilence, CutsEverySpanFromTheLastAndEmptiesTheList) {
  DemoProject p = projectWith(continuousClips({10}));
  p.silences = {silenceAt(1, 1, false), silenceAt(5, 2, true)};
  p.zoomEvents = {zoomAt(8, 1)};
  const AudioClip sound = audioClip(0, 0, 10);
  p.audioTracks = {audioTrack(AudioRole::microphone, {sound})};
  RippleEditing::removeAllSilence(p);
  // The sound in three pieces, each with a new id of its own.
  const auto& pieces = p.audioTracks[0].clips;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(std::set<UUID>({pieces[0].id, pieces[1].id, pieces[2].id, sound.id}).size(), 4u);
  EXPECT_NEAR(pieces[2].start, 4, 1e-12);
  EXPECT_NEAR(pieces[2].sourceStart, 7, 1e-12);
  EXPECT_NEAR(p.duration(), 7, 1e-12);
  EXPECT_TRUE(p.silences.empty());
  EXPECT_NEAR(p.zoomEvents[0].start, 5, 1e-12);
  // What is left shows the source outside both spans.
  EXPECT_NEAR(*p.timeline.sourceTime(0.5), 0.5, 1e-12);
  EXPECT_NEAR(*p.timeline.sourceTime(1.5), 2.5, 1e-12);
  EXPECT_NEAR(*p.timeline.sourceTime(4.5), 7.5, 1e-12);
}

TEST(RemoveAllSilence, OverlappingSpansLoseOnlyTheirUnion) {
  // [1, 3) and [2, 4) cover [1, 4): three seconds. Cut one after the other, the second would also
  // take a second of sound that came after them.
  DemoProject p = projectWith(continuousClips({10}));
  p.silences = {silenceAt(1, 2), silenceAt(2, 2), silenceAt(6, -1)};
  RippleEditing::removeAllSilence(p);
  EXPECT_NEAR(p.duration(), 7, 1e-12);
  EXPECT_NEAR(*p.timeline.sourceTime(1), 4, 1e-12);
  EXPECT_TRUE(p.silences.empty());
}

TEST(TrimTimeline, KeepsOneRangeFromZero) {
  DemoProject p = projectWith(continuousClips({10}));
  p.zoomEvents = {zoomAt(3, 1)};
  p.overlays = {overlayAt(8, 1)};
  RippleEditing::trimTimeline(p, {2, 3});
  EXPECT_NEAR(p.duration(), 3, 1e-12);
  EXPECT_NEAR(*p.timeline.sourceTime(0), 2, 1e-12);
  EXPECT_NEAR(p.zoomEvents[0].start, 1, 1e-12);
  EXPECT_TRUE(p.overlays.empty());
}

TEST(RippleInsert, MovesWhatStartsAtOrAfterThePoint) {
  DemoProject p = projectWith(continuousClips({10}));
  p.overlays = {overlayAt(5, 1), overlayAt(4.9, 1), overlayAt(5 - 1e-10, 1)};
  p.zoomEvents = {zoomAt(4, 2)};
  p.captions.cues = {cueAt(6, 1, {{"early", 5.8, 6.2}}), cueAt(4, 1, {{"late", 5.5, 6}})};
  p.layoutCues = {layoutCueAt(5), layoutCueAt(3)};
  p.audioTracks = {audioTrack(AudioRole::music, {audioClip(5, 1, 3), audioClip(0, 0, 6)})};
  VoiceoverPlan plan;
  plan.segments = {segmentAt(6, 6), segmentAt(6, 4), segmentAt(2, 7)};
  p.voiceover = plan;
  p.silences = {silenceAt(5.5, 1)};
  p.cameraMoves = {CameraMove(UUID::random(), 6, CameraPlacement::topLeft)};
  const DemoProject before = p;

  RippleEditing::rippleInsert(p, 5, 2);
  EXPECT_EQ(p.overlays[0].start, 7);
  EXPECT_EQ(p.overlays[1].start, 4.9);
  EXPECT_NEAR(p.overlays[2].start, 7, 1e-9);              // a nanosecond early still counts as at the point
  EXPECT_EQ(p.zoomEvents[0].range(), (TimeRange{4, 2}));  // not stretched
  EXPECT_EQ(p.captions.cues[0].start, 8);
  EXPECT_EQ(p.captions.cues[0].words[0], (CaptionWord{"early", 7.8, 8.2}));
  EXPECT_EQ(p.captions.cues[1].words[0], (CaptionWord{"late", 5.5, 6}));  // its cue stayed
  EXPECT_EQ(p.layoutCues[0].time, 7);
  EXPECT_EQ(p.layoutCues[1].time, 3);
  EXPECT_EQ(p.audioTracks[0].clips[0].start, 7);
  EXPECT_EQ(p.audioTracks[0].clips[0].sourceStart, 1);
  EXPECT_EQ(p.audioTracks[0].clips[0].id, before.audioTracks[0].clips[0].id);
  EXPECT_EQ(p.audioTracks[0].clips[1].start, 0);
  const auto& s = p.voiceover->segments;
  EXPECT_EQ(std::pair(s[0].start, *s[0].anchor), std::pair(8.0, 8.0));
  EXPECT_EQ(std::pair(s[1].start, *s[1].anchor), std::pair(8.0, 4.0));
  EXPECT_EQ(std::pair(s[2].start, *s[2].anchor), std::pair(2.0, 7.0));  // only a moved segment's anchor moves
  EXPECT_EQ(p.silences[0].start, 7.5);
  EXPECT_EQ(p.timeline, before.timeline);
  EXPECT_EQ(p.cameraMoves, before.cameraMoves);

  DemoProject unchanged = before;
  RippleEditing::rippleInsert(unchanged, 5, 0.000001);
  EXPECT_EQ(unchanged, before);
}

TEST(SetSpeed, WarpsTheClipAndEverythingAfterIt) {
  DemoProject p = projectWith(continuousClips({2, 4, 4}));
  p.zoomEvents = {zoomAt(3, 2, 0.8, 0.8), zoomAt(7, 1)};
  p.layoutCues = {layoutCueAt(4), layoutCueAt(9)};
  p.captions.cues = {cueAt(2, 0.1, {{"w", 2, 4}})};
  p.silences = {silenceAt(2.5, 0.01)};
  p.audioTracks = {
      audioTrack(AudioRole::microphone, {audioClip(0, 0, 2), audioClip(2, 2, 4), audioClip(6, 6, 4)})};
  const UUID clip = p.timeline.clips[1].id;

  ASSERT_TRUE(RippleEditing::setSpeed(p, 2, clip));
  EXPECT_EQ(p.timeline.clips[1].range(), (TimeRange{2, 2}));
  EXPECT_EQ(p.timeline.clips[1].speed, 2);
  EXPECT_EQ(p.timeline.clips[2].start, 4);
  EXPECT_NEAR(p.duration(), 8, 1e-12);
  expectSpansNear(spansOf(p.zoomEvents), {{2.5, 1}, {5, 1}});
  EXPECT_EQ(p.zoomEvents[0].rampIn, 0.5);
  EXPECT_EQ(p.layoutCues[0].time, 3);
  EXPECT_EQ(p.layoutCues[1].time, 7);
  EXPECT_EQ(p.captions.cues[0].duration, 0.05);  // the warp's floor
  EXPECT_EQ(p.captions.cues[0].words[0], (CaptionWord{"w", 2, 3}));
  EXPECT_EQ(p.silences[0].duration, 0.01);
  const auto& mic = p.audioTracks[0].clips;
  ASSERT_EQ(mic.size(), 3u);
  expectSpansNear({mic[0].range(), mic[1].range(), mic[2].range()}, {{0, 2}, {2, 2}, {4, 4}});
  EXPECT_EQ(std::vector({mic[0].speed, mic[1].speed, mic[2].speed}), std::vector<double>({1, 2, 1}));
}

TEST(SetSpeed, LimitsAndRefusals) {
  struct Case {
    double speed, clipDuration;
    bool changes;
    double stored;
  };
  const Case cases[] = {
      {8, 4, true, 4},
      {0.1, 4, true, 0.25},
      {1, 4, false, 1},
      {1.0000005, 4, false, 1},
      {2, 0.1, false, 1},  // would be 0.05 s long
      {std::nan(""), 4, false, 1},
  };
  for (const Case& c : cases) {
    DemoProject p = projectWith(continuousClips({c.clipDuration}));
    const DemoProject before = p;
    EXPECT_EQ(RippleEditing::setSpeed(p, c.speed, p.timeline.clips[0].id), c.changes) << c.speed;
    EXPECT_EQ(p.timeline.clips[0].speed, c.stored) << c.speed;
    if (!c.changes) {
      EXPECT_EQ(p, before) << c.speed;
    }
  }
  DemoProject p = projectWith(continuousClips({4}));
  EXPECT_FALSE(RippleEditing::setSpeed(p, 2, UUID::random()));
}

TEST(TimeWarp, DegenerateInputChangesNothing) {
  DemoProject p = projectWith(continuousClips({10}));
  p.zoomEvents = {zoomAt(3, 2)};
  p.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 0, 10)})};
  const DemoProject before = p;
  const std::pair<TimeRange, double> cases[] = {{{2, 4}, 1},  {{2, 4}, 1 + 1e-10}, {{2, 4}, 0},
                                                {{2, 4}, -2}, {{2, 0}, 2},         {{2, 4}, std::nan("")}};
  for (const auto& [range, ratio] : cases) {
    RippleEditing::timeWarp(p, range, ratio, 2);
    EXPECT_EQ(p, before) << ratio;
  }
}

// The sound under a sped-up clip must keep pace with its picture: a clip that reaches across an end
// of the warped range is split there and only its part under the range changes rate.
TEST(TimeWarp, AudioAcrossTheRangeIsSplitSoThatItStaysInStep) {
  struct Case {
    const char* name;
    AudioClip clip;
    std::vector<TimeRange> ranges;  // after the change
    std::vector<double> speeds;
  };
  // Video clips [0, 2), [2, 6), [6, 10); the middle one goes to speed 2, so [2, 6) becomes [2, 4).
  const Case cases[] = {
      {"across both ends", audioClip(0, 0, 10), {{0, 2}, {2, 2}, {4, 4}}, {1, 2, 1}},
      {"across the start", audioClip(0, 0, 4), {{0, 2}, {2, 1}}, {1, 2}},
      {"across the end", audioClip(3, 3, 5), {{2.5, 1.5}, {4, 2}}, {2, 1}},
      {"inside within a microsecond", audioClip(2, 2, 4.0000005), {{2, 2.0000005}}, {2}},
      {"over an end by less than a split could cut",
       audioClip(1.9995, 1.9995, 4.0005),
       {{1.9995, 2.0005}},
       {2}},
      {"touching the end", audioClip(6, 6, 4), {{4, 4}}, {1}},
      {"touching the start", audioClip(0, 0, 2), {{0, 2}}, {1}},
  };
  for (const Case& c : cases) {
    DemoProject p = projectWith(continuousClips({2, 4, 4}));
    AudioClip clip = c.clip;
    clip.fadeIn = 0.25;
    clip.fadeOut = 0.5;
    p.audioTracks = {audioTrack(AudioRole::system, {clip})};
    ASSERT_TRUE(RippleEditing::setSpeed(p, 2, p.timeline.clips[1].id));
    const auto& pieces = p.audioTracks[0].clips;
    ASSERT_EQ(pieces.size(), c.ranges.size()) << c.name;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const AudioClip& piece = pieces[i];
      EXPECT_NEAR(piece.start, c.ranges[i].start, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(piece.duration, c.ranges[i].duration, 1e-9) << c.name << " " << i;
      EXPECT_EQ(piece.speed, c.speeds[i]) << c.name << " " << i;
      // In step with the picture at both ends and in the middle.
      for (double f : {0.001, 0.5, 0.999}) {
        const double t = piece.start + f * piece.duration;
        EXPECT_NEAR(piece.sourceStart + (t - piece.start) * piece.speed, *p.timeline.sourceTime(t), 1e-3)
            << c.name << " " << i << " at " << t;
      }
      // One continuous sound: fades only at its outer ends, the first piece keeps the id.
      EXPECT_EQ(piece.fadeIn, i == 0 ? 0.25 : 0) << c.name << " " << i;
      EXPECT_EQ(piece.fadeOut, i + 1 == pieces.size() ? 0.5 : 0) << c.name << " " << i;
      EXPECT_EQ(piece.id == clip.id, i == 0) << c.name << " " << i;
    }
  }
}

TEST(TimeWarp, WithoutARateChangeAudioIsOnlyMoved) {
  DemoProject p = projectWith(continuousClips({10}));
  p.audioTracks = {audioTrack(AudioRole::music, {audioClip(0, 0, 10)})};
  RippleEditing::timeWarp(p, {2, 4}, 0.5, 1);
  ASSERT_EQ(p.audioTracks[0].clips.size(), 1u);
  EXPECT_EQ(p.audioTracks[0].clips[0].range(), (TimeRange{0, 8}));
  EXPECT_EQ(p.audioTracks[0].clips[0].speed, 1);
}

// ---------------------------------------------------------------------------------------------
// After any sequence of cuts, trims and speed changes every item still sits over the material it
// was placed on, the lists move by exactly what the timeline gains or loses, the recorded sound
// stays in step with the picture, and camera moves stay where they are.

struct Edit {
  enum Kind { cut, shift, warp } kind;
  TimeRange range;   // cut: the cut made; shift: [point, point + added); warp: the warped range
  double ratio = 1;  // warp only; 0 for several warps inside the range
};

// The source time a little after `t`, so that a time on a clip edge is read from the clip it
// starts, as the renderer shows it.
double materialAt(const Timeline& timeline, double t) { return *timeline.sourceTime(t + 1e-7); }

struct Timed {
  double time;
  // What an insertion moves it by: a caption word goes with its cue, whatever its own time.
  double carriedBy;
};

// Every timed item by a key that survives the edits.
std::map<std::string, Timed> timedItems(const DemoProject& p) {
  std::map<std::string, Timed> items;
  const auto add = [&](const std::string& key, double t) { items[key] = {t, t}; };
  for (const ZoomEvent& z : p.zoomEvents) add("zoom " + z.id.uuidString(), z.start);
  for (const Overlay& o : p.overlays) add("overlay " + o.id.uuidString(), o.start);
  for (const CaptionCue& c : p.captions.cues) {
    add("cue " + c.id.uuidString(), c.start);
    for (const CaptionWord& w : c.words) {
      items["word start " + w.text] = {w.start, c.start};
      items["word end " + w.text] = {w.end, c.start};
    }
  }
  for (const VoiceoverSegment& s : p.voiceover->segments) {
    add("segment " + s.id.uuidString(), s.start);
    add("anchor " + s.id.uuidString(), *s.anchor);
  }
  for (const SilenceSpan& s : p.silences) add("silence " + s.id.uuidString(), s.start);
  for (const LayoutCue& c : p.layoutCues) add("layout cue " + c.id.uuidString(), c.time);
  return items;
}

void checkItemsFollowed(const DemoProject& before, const DemoProject& after, const Edit& edit,
                        const std::string& label) {
  const double change = after.duration() - before.duration();
  const auto old = timedItems(before);
  const double a = edit.range.start;
  const double b = edit.range.end();
  for (const auto& [key, item] : timedItems(after)) {
    const auto found = old.find(key);
    ASSERT_NE(found, old.end()) << label << ": " << key << " is new";
    const double was = found->second.time;
    if (edit.kind == Edit::cut && was >= a && was < b) {
      EXPECT_NEAR(item.time, a, 1e-9) << label << ": " << key;
      continue;
    }
    if (edit.kind == Edit::shift && found->second.carriedBy < a - 1e-9 && was >= a) {
      // A word of a cue that starts before the insertion stays with its cue: nothing is stretched.
      EXPECT_EQ(item.time, was) << label << ": " << key;
      continue;
    }
    const bool later = edit.kind == Edit::shift ? was >= a - 1e-9 : was >= b;
    if (later) {
      EXPECT_NEAR(item.time, was + change, 1e-6) << label << ": " << key << " moved by another amount";
    }
    // A word's end is read from the material just before it.
    const double side = key.starts_with("word end") ? -2e-7 : 0;
    if (was + 1e-6 < before.duration() && was + side > 0) {
      EXPECT_NEAR(materialAt(after.timeline, item.time + side), materialAt(before.timeline, was + side), 1e-5)
          << label << ": " << key << " left its material";
    }
  }
  // Only a cut removes items.
  if (edit.kind != Edit::cut) {
    EXPECT_EQ(timedItems(after).size(), old.size()) << label;
  }
}

void checkLayoutCues(const DemoProject& before, const DemoProject& after, const Edit& edit,
                     const std::string& label) {
  ASSERT_EQ(after.layoutCues.size(), before.layoutCues.size()) << label;
  for (std::size_t i = 0; i < after.layoutCues.size(); ++i) {
    const double t = before.layoutCues[i].time;
    const double a = edit.range.start;
    const double b = edit.range.end();
    double expected = t;
    switch (edit.kind) {
      case Edit::cut:
        expected = t >= b ? t - edit.range.duration : t > a ? a : t;
        break;
      case Edit::shift:
        expected = t >= a - 1e-9 ? t + edit.range.duration : t;
        break;
      case Edit::warp:
        if (edit.ratio == 0) return;  // several warps: followed through the material
        expected = t <= a   ? t
                   : t >= b ? t + (edit.ratio - 1) * edit.range.duration
                            : a + (t - a) * edit.ratio;
        break;
    }
    EXPECT_NEAR(after.layoutCues[i].time, expected, 1e-9) << label << ": cue " << i;
  }
}

void checkSoundInStep(const DemoProject& p, const std::string& label) {
  for (const AudioTrack& track : p.audioTracks) {
    for (const AudioClip& clip : track.clips) {
      for (double f : {0.05, 0.5, 0.95}) {
        const double t = clip.start + f * clip.duration;
        EXPECT_NEAR(clip.sourceStart + (t - clip.start) * clip.speed, *p.timeline.sourceTime(t), 1e-5)
            << label << ": " << rawValue(track.role) << " clip at " << clip.start << " out of step at " << t;
      }
    }
  }
}

DemoProject richProject(std::mt19937& random) {
  constexpr double kLength = 60;
  DemoProject p = projectWith(Timeline("screen.mov", kLength));
  p.assetDurations = {{"screen.mov", kLength}, {"microphone.m4a", kLength}, {"system.m4a", kLength}};
  p.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 0, kLength)}),
                   audioTrack(AudioRole::system, {audioClip(0, 0, 20, 1, "system.m4a"),
                                                  audioClip(20, 20, 40, 1, "system.m4a")})};
  std::uniform_real_distribution<double> at(0, kLength - 2);
  std::uniform_real_distribution<double> length(0.3, 2);
  p.voiceover = VoiceoverPlan();
  for (int i = 0; i < 15; ++i) {
    p.zoomEvents.push_back(zoomAt(at(random), length(random), 0.2, 0.2));
    p.overlays.push_back(overlayAt(at(random), length(random)));
    const double cue = at(random);
    p.captions.cues.mutate().push_back(cueAt(cue, 1.5,
                                    {{"w" + std::to_string(i) + "a", cue, cue + 0.4},
                                     {"w" + std::to_string(i) + "b", cue + 0.6, cue + 1.2}}));
    p.layoutCues.push_back(layoutCueAt(at(random)));
    const double segment = at(random);
    p.voiceover->segments.push_back(segmentAt(segment, segment));
    p.silences.push_back(silenceAt(at(random), length(random)));
    p.cameraMoves.push_back(CameraMove(UUID::random(), at(random), CameraPlacement::topLeft));
  }
  return p;
}

TEST(RippleConsistency, ItemsStayOnTheirMaterialThroughRandomEdits) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    DemoProject p = richProject(random);
    const auto cameraMoves = p.cameraMoves;
    std::uniform_real_distribution<double> unit(0, 1);
    std::map<Edit::Kind, int> made;
    for (int step = 0; step < 40 && p.duration() > 5; ++step) {
      const std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const DemoProject before = p;
      const VideoClip clip =
          p.timeline.clips[static_cast<std::size_t>(unit(random) * p.timeline.clips.size())];
      Edit edit{Edit::cut, {}};
      const double choice = unit(random);
      if (choice < 0.3) {
        const double start = unit(random) * (p.duration() - 0.1);
        const TimeRange asked{start, std::min(0.05 + unit(random) * 2.5, p.duration() - start)};
        Timeline probe = p.timeline;
        edit = {Edit::cut, probe.remove(asked)};
        EXPECT_EQ(RippleEditing::removeTimeRange(p, asked), edit.range) << label;
        EXPECT_NEAR(before.duration() - p.duration(), edit.range.duration, 1e-9) << label;
      } else if (choice < 0.55) {
        const double speed = 0.25 + unit(random) * 3.75;
        if (!RippleEditing::setSpeed(p, speed, clip.id)) continue;
        edit = {Edit::warp, clip.range(), clipWithID(p.timeline, clip.id)->duration / clip.duration};
      } else if (choice < 0.7) {
        // Splits first, so that the sound reaches across the ends of what is sped up.
        const TimeRange range{unit(random) * (p.duration() - 1), 0.1 + unit(random) * 3};
        if (!TypingSpeedUp::speedUp(p, range, 1.2 + unit(random) * 2)) continue;
        edit = {Edit::warp, range, 0};
      } else if (choice < 0.8) {
        const double at = unit(random) * p.duration();
        p.timeline.split(at);
        edit = {Edit::shift, {at, 0}};
      } else {
        const ClipEdge edge = unit(random) < 0.5 ? ClipEdge::leading : ClipEdge::trailing;
        const double room = ClipTrimming::headroom(p, clip.id, edge);
        if (room < 0.05) continue;
        const double added = room * (0.2 + 0.8 * unit(random));
        const double point = edge == ClipEdge::leading ? clip.start : clip.end();
        ASSERT_TRUE(ClipTrimming::trimClip(p, clip.id, edge,
                                           edge == ClipEdge::leading ? point - added : point + added, 0.1));
        edit = {Edit::shift, {point, added}};
      }
      ++made[edit.kind];
      checkItemsFollowed(before, p, edit, label);
      checkLayoutCues(before, p, edit, label);
      checkSoundInStep(p, label);
      EXPECT_EQ(p.cameraMoves, cameraMoves) << label;
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(made[Edit::cut] * made[Edit::warp] * made[Edit::shift], 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vx
