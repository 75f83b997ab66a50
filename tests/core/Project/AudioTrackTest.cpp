#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Project/AudioTrack.h"
#include "core/Project/SilenceSpan.h"
#include "tests/core/Project/JSONFailureCases.h"

namespace vx::AudioTrackTests {
namespace {

const UUID kID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID kClipID = *UUID::fromString("0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69");

TEST(AudioRole, RawValuesNamesAndGainsInPickerOrder) {
  struct Row {
    AudioRole role;
    std::string_view raw, name;
    double gain;
  };
  const std::array<Row, 5> rows = {{{AudioRole::microphone, "microphone", "Microphone", 1.0},
                                    {AudioRole::system, "system", "System Audio", 0.7},
                                    {AudioRole::voiceover, "voiceover", "Voiceover", 1.0},
                                    {AudioRole::music, "music", "Music", 0.15},
                                    {AudioRole::camera, "camera", "Camera", 1.0}}};
  const auto all = allCases<AudioRole>();
  ASSERT_EQ(all.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(all[i], rows[i].role);
    EXPECT_EQ(rawValue(rows[i].role), rows[i].raw);
    EXPECT_EQ(displayName(rows[i].role), rows[i].name);
    EXPECT_EQ(defaultGain(rows[i].role), rows[i].gain);
    EXPECT_EQ(decodeJSON<AudioRole>("\"" + std::string(rows[i].raw) + "\""), rows[i].role);
  }
  EXPECT_EQ(decodeJSON<AudioRole>(R"("Microphone")").error().describe(),
            ": Cannot initialize AudioRole from invalid String value Microphone");
}

AudioClip clipEndingAt(double end) { return AudioClip(UUID::random(), "a", end - 2, 0, 2, 1, 0, 0, 1); }

TEST(AudioTrack, DurationIsTheLatestClipEnd) {
  EXPECT_EQ(AudioTrack(kID, AudioRole::microphone).duration(), 0);
  EXPECT_EQ(AudioTrack(kID, AudioRole::microphone, {clipEndingAt(12), clipEndingAt(7)}).duration(), 12);
  // A stored negative duration counts as none.
  AudioTrack t(kID, AudioRole::music, {clipEndingAt(7)});
  t.clips[0].duration = -10;
  EXPECT_EQ(t.duration(), 5);
}

TEST(AudioTrack, InitialiserTakesTheRoleGainAndKeepsTheStrengthInRange) {
  const AudioTrack music(kID, AudioRole::music);
  EXPECT_EQ(music.gain, 0.15);
  EXPECT_EQ(AudioTrack(kID, AudioRole::system).gain, 0.7);
  EXPECT_EQ(AudioTrack(kID, AudioRole::music, {}, 0.4).gain, 0.4);
  EXPECT_EQ(music.noiseReductionStrength, 0.5);
  EXPECT_EQ(music.duckAmount, 0.7);
  EXPECT_FALSE(music.duckedBy);
  for (auto [given, stored] :
       std::array<std::pair<double, double>, 4>{{{1.7, 1}, {-0.2, 0}, {0.3, 0.3}, {NAN, 0}}}) {
    EXPECT_EQ(
        AudioTrack(kID, AudioRole::microphone, {}, std::nullopt, false, true, given).noiseReductionStrength,
        stored);
  }
}

TEST(AudioTrack, JSONWithOnlyARoleTakesEveryDefault) {
  for (const char* text :
       {R"({"role":"music"})", R"({"role":"music","id":null,"clips":null,"gain":null,"isMuted":null,)"
                               R"("noiseReduction":null,"noiseReductionStrength":null,"voiceClarity":null,)"
                               R"("normalize":null,"duckedBy":null,"duckAmount":null,"pan":0.5})"}) {
    const auto t = decodeJSON<AudioTrack>(text);
    ASSERT_TRUE(t) << t.error().describe();
    EXPECT_EQ(t->role, AudioRole::music);
    EXPECT_EQ(t->gain, 0.15);
    EXPECT_TRUE(t->clips.empty());
    EXPECT_EQ(t->noiseReductionStrength, 0.5);
    EXPECT_EQ(t->duckAmount, 0.7);
    EXPECT_FALSE(t->isMuted || t->noiseReduction || t->voiceClarity || t->normalize);
    EXPECT_FALSE(t->duckedBy);
    // Each read of a track without an id makes a new one.
    EXPECT_NE(t->id, decodeJSON<AudioTrack>(text)->id);
  }
  for (auto [text, strength] : std::array<std::pair<const char*, double>, 2>{
           {{R"({"role":"microphone","noiseReductionStrength":1.7})", 1.0},
            {R"({"role":"microphone","noiseReductionStrength":-0.2})", 0.0}}}) {
    EXPECT_EQ(decodeJSON<AudioTrack>(text)->noiseReductionStrength, strength) << text;
  }
}

constexpr const char* kTrackJSON =
    R"({"clips":[{"asset":"vo-1.m4a","duration":2.5,"fadeIn":0.04,"fadeOut":0.08,"gain":1,)"
    R"("id":"0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69","sourceStart":0,"speed":1,"start":4}],)"
    R"("duckAmount":0.6,"duckedBy":"voiceover","gain":0.9,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
    R"("isMuted":true,"noiseReduction":true,"noiseReductionStrength":0.25,"normalize":true,"role":"system",)"
    R"("voiceClarity":true})";

TEST(AudioTrack, JSONRoundTripAndFailures) {
  const AudioTrack t(kID, AudioRole::system, {AudioClip(kClipID, "vo-1.m4a", 4, 0, 2.5, 1, 0.04, 0.08, 1)},
                     0.9, true, true, 0.25, true, true, AudioRole::voiceover, 0.6);
  EXPECT_EQ(encodeJSON(t), kTrackJSON);
  EXPECT_EQ(decodeJSON<AudioTrack>(kTrackJSON), t);

  // No ducking source: the key is left out.
  AudioTrack plain = t;
  plain.duckedBy.reset();
  const std::string written = *encodeJSON(plain);
  EXPECT_EQ(written.find("duckedBy"), std::string::npos);
  EXPECT_EQ(decodeJSON<AudioTrack>(written), plain);

  const auto with = [](const char* key, std::optional<std::string_view> value) {
    return testing::withKey(kTrackJSON, key, value);
  };
  testing::expectDecodeFailures<AudioTrack>({
      {with("role", std::nullopt), "role: missing"},
      {with("role", "null"), "role: Expected String value but found null instead."},
      {with("role", R"("narration")"),
       "role: Cannot initialize AudioRole from invalid String value narration"},
      {with("duckedBy", R"("loud")"), "duckedBy: Cannot initialize AudioRole from invalid String value loud"},
      {with("gain", "true"), "gain: Expected to decode Double but found bool instead."},
      {with("isMuted", "1"), "isMuted: Expected to decode Bool but found a number instead."},
      {with("clips", R"([{"id":"0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69"}])"), "clips.0: missing asset, start, sourceStart, duration, gain, fadeIn, fadeOut and speed"},
      {with("id", R"("track")"), "id: Attempted to decode UUID from invalid UUID string."},
  });

  AudioTrack louder = t;
  louder.gain = 1;
  const std::unordered_set<AudioTrack> set{t, louder, plain, t};
  EXPECT_EQ(set.size(), 3u);
}

constexpr const char* kSpanJSON =
    R"({"duration":1.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isRemoved":true,"start":8.25})";

TEST(SilenceSpan, JSONNeedsEveryKey) {
  const SilenceSpan s{kID, 8.25, 1.5, true};
  EXPECT_EQ(encodeJSON(s), kSpanJSON);
  EXPECT_EQ(decodeJSON<SilenceSpan>(kSpanJSON), s);
  EXPECT_EQ(s.range(), (TimeRange{8.25, 1.5}));
  EXPECT_EQ((SilenceSpan{kID, 3, -1, false}).range(), (TimeRange{3, 0}));

  std::vector<testing::DecodeFailure> cases = {
      {testing::withKey(kSpanJSON, "start", "null"), "start: Expected Double value but found null instead."},
      {testing::withKey(kSpanJSON, "isRemoved", R"("yes")"),
       "isRemoved: Expected to decode Bool but found a string instead."},
  };
  testing::addMissingKeys(cases, kSpanJSON, {"id", "start", "duration", "isRemoved"});
  testing::expectDecodeFailures<SilenceSpan>(cases);
  EXPECT_EQ(decodeJSON<SilenceSpan>(std::string(kSpanJSON).insert(1, R"("kind":"pause",)")), s);
}

}  // namespace
}  // namespace vx::AudioTrackTests
