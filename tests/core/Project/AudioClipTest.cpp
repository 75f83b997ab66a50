#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/AudioClip.h"
#include "tests/core/Project/JSONFailureCases.h"

namespace vx::AudioClipTests {
namespace {

const UUID kID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

AudioClip clip(double start, double duration, double gain, double fadeIn, double fadeOut) {
  return AudioClip(kID, "mic.m4a", start, 0, duration, gain, fadeIn, fadeOut, 1);
}

TEST(AudioClip, EnvelopeRampsLinearlyAndMultipliesOverlappingFades) {
  struct Case {
    const char* what;
    AudioClip clip;
    double at;
    double expected;
  };
  const AudioClip faded = clip(10, 4, 0.8, 1, 2);
  for (const Case& c : {
           Case{"at the start with a fade-in", faded, 10, 0},
           Case{"at the start without one", clip(10, 4, 0.8, 0, 0), 10, 0.8},
           Case{"half way into the fade-in", faded, 10.5, 0.4},
           Case{"full level", faded, 11.5, 0.8},
           Case{"half way through the fade-out", faded, 13, 0.4},
           Case{"at the end", faded, 14, 0},
           Case{"before", faded, 9.99, 0},
           Case{"a negative fade is none", clip(10, 4, 0.8, -1, -1), 10, 0.8},
           // A 2 s clip with 1.5 s fades never reaches its full gain.
           Case{"overlapping fades", clip(0, 2, 0.9, 1.5, 1.5), 1, 0.9 / 1.5 / 1.5},
           Case{"a negative gain", clip(0, 4, -1, 0, 0), 1, 0},
           Case{"a stored negative duration",
                [] {
                  AudioClip c = clip(0, 4, 1, 0, 0);
                  c.duration = -1;
                  return c;
                }(),
                -0.5, 0},
           Case{"a stored undefined duration",
                [] {
                  AudioClip c = clip(0, 4, 1, 0, 0);
                  c.duration = NAN;
                  return c;
                }(),
                0, 0},
           Case{"an undefined gain", clip(0, 4, NAN, 0, 0), 1, 0},
           Case{"an undefined time", faded, NAN, 0},
       }) {
    EXPECT_NEAR(c.clip.envelope(c.at), c.expected, 1e-12) << c.what;
  }
}

TEST(AudioClip, InitialiserFloorsDurationAndSpeedButReadingKeepsThem) {
  struct Case {
    double duration, speed;
    double storedDuration, storedSpeed;
  };
  for (const Case& c :
       {Case{-3, 0, 0, 0.1}, Case{NAN, NAN, 0, 0.1}, Case{2, 0.05, 2, 0.1}, Case{2, 1.5, 2, 1.5}}) {
    const AudioClip made(kID, "a", 1, 0, c.duration, 1, 0, 0, c.speed);
    EXPECT_EQ(made.duration, c.storedDuration);
    EXPECT_EQ(made.speed, c.storedSpeed);
  }
  const AudioClip none(kID, "a", 3, 0, -3, 1, 0, 0, 1);
  EXPECT_EQ(none.range(), (TimeRange{3, 0}));
  for (double at : {2.9, 3.0, 3.1}) EXPECT_EQ(none.envelope(at), 0);

  const auto read = decodeJSON<AudioClip>(
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","asset":"a","start":1,"sourceStart":0,"duration":-2,)"
      R"("gain":1,"fadeIn":0,"fadeOut":0,"speed":0})");
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(read->speed, 0);
  EXPECT_EQ(read->sourceSpan(), 0);
  EXPECT_EQ(read->duration, -2);
  EXPECT_EQ(read->range(), (TimeRange{1, 0}));
  EXPECT_EQ(AudioClip(kID, "a", 0, 0, 4, 1, 0, 0, 1.5).sourceSpan(), 6);
}

TEST(AudioClip, PlacedLinesTheFileUpWithTheVideo) {
  struct Case {
    double file, offset, video;
    double start, sourceStart, duration;
  };
  for (const Case& c : {
           Case{62, 0.3, 60, 0.3, 0, 59.7},   // a late microphone ends with the video
           Case{60.5, -0.2, 60, 0, 0.2, 60},  // an early one skips its first 0.2 s
           Case{30, 0, 60, 0, 0, 30},         // a short file ends first
           Case{0.01, 0, 60, 0, 0, 0.05},     // never shorter than 0.05 s
           Case{10, 70, 60, 70, 0, 0.05},     // starting after the video
       }) {
    const AudioClip placed = AudioClip::placed("mic.m4a", c.file, c.offset, c.video);
    EXPECT_DOUBLE_EQ(placed.start, c.start) << c.file << " " << c.offset;
    EXPECT_DOUBLE_EQ(placed.sourceStart, c.sourceStart) << c.file << " " << c.offset;
    EXPECT_DOUBLE_EQ(placed.duration, c.duration) << c.file << " " << c.offset;
    EXPECT_EQ(placed.asset, "mic.m4a");
    EXPECT_EQ(placed.gain, 1);
    EXPECT_EQ(placed.fadeIn, 0);
    EXPECT_EQ(placed.fadeOut, 0);
    EXPECT_EQ(placed.speed, 1);
  }
  EXPECT_NE(AudioClip::placed("a", 1, 0, 1).id, AudioClip::placed("a", 1, 0, 1).id);
}

TEST(AudioClip, MusicAndVoiceoverClipsAsTheSystemMakesThem) {
  const AudioClip music = AudioClip::backgroundMusic("music.m4a", 90);
  EXPECT_EQ(music, AudioClip(music.id, "music.m4a", 0, 0, 90, 1, 0.8, 1.2, 1));
  const AudioClip line = AudioClip::voiceover("vo-1.m4a", 4.5, 2.25);
  EXPECT_EQ(line, AudioClip(line.id, "vo-1.m4a", 4.5, 0, 2.25, 1, 0.04, 0.08, 1));
  EXPECT_NE(line.id, AudioClip::voiceover("vo-1.m4a", 4.5, 2.25).id);
}

constexpr const char* kClipJSON =
    R"({"asset":"music.m4a","duration":12.5,"fadeIn":0.8,"fadeOut":1.2,"gain":0.9,)"
    R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","sourceStart":3,"speed":1.25,"start":2})";

TEST(AudioClip, JSONRoundTripAndFailures) {
  const AudioClip c(kID, "music.m4a", 2, 3, 12.5, 0.9, 0.8, 1.2, 1.25);
  EXPECT_EQ(encodeJSON(c), kClipJSON);
  EXPECT_EQ(decodeJSON<AudioClip>(kClipJSON), c);

  const auto with = [](const char* key, std::string_view value) {
    return testing::withKey(kClipJSON, key, value);
  };
  std::vector<testing::DecodeFailure> cases = {
      {with("gain", "null"), "gain: Expected Double value but found null instead."},
      {with("asset", "1"), "asset: Expected to decode String but found a number instead."},
      {with("speed", R"("fast")"), "speed: Expected to decode Double but found a string instead."},
  };
  testing::addMissingKeys(
      cases, kClipJSON,
      {"id", "asset", "start", "sourceStart", "duration", "gain", "fadeIn", "fadeOut", "speed"});
  testing::expectDecodeFailures<AudioClip>(cases);
  EXPECT_EQ(decodeJSON<AudioClip>(with("volume", "1")), c);

  AudioClip other = c;
  other.fadeOut = 1.3;
  const std::unordered_set<AudioClip> set{c, other, c};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx::AudioClipTests
