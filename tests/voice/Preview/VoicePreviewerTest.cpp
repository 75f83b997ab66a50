#include "voice/Preview/VoicePreviewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/Util/UUID.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/net/HTTPSession.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/LoopbackHTTPServer.h"
#include "support/MP3Tone.h"
#include "support/SoundServerLock.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/SystemVoices/SystemVoicePreviewer.h"

namespace vx {
namespace {

using Reply = testing::LoopbackHTTPServer::Reply;

// Plays through the test sound server that scripts/test starts (scripts/test.d/pulse.sh).
class VoicePreviewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
    sample = testing::mp3Tone();
    ASSERT_FALSE(sample.empty());
  }

  // The previews play into the sound server's sink, which other test processes listen to.
  testing::SoundServerLock soundServer;
  testing::LoopbackHTTPServer server;
  std::string sample;
};

TEST_F(VoicePreviewerTest, ASecondPreviewOfAVoicePlaysFromMemory) {
  server.script({Reply{200, sample, "audio/mpeg"}});
  VoicePreviewer previewer(makeCurlSession(), makePulseAudioPlayer(), server.url("/v1"));
  ASSERT_TRUE(previewer.play("TxGEqnHWrfWFTfGW9XjX", "key-1"));
  EXPECT_EQ(previewer.playingVoiceID(), "TxGEqnHWrfWFTfGW9XjX");
  VoiceSettings other = ElevenLabsClient::defaultVoiceSettings();
  other.stability = 0.9;
  ASSERT_TRUE(previewer.play("TxGEqnHWrfWFTfGW9XjX", "key-2", other));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v1/text-to-speech/TxGEqnHWrfWFTfGW9XjX");
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["text"], std::string(VoicePreviewer::sampleText));
  EXPECT_EQ(body["model_id"], "eleven_multilingual_v2");
  EXPECT_EQ(body["voice_settings"]["stability"], 0.5);
  EXPECT_EQ(body["voice_settings"]["style"], 0.15);
  EXPECT_EQ(body["voice_settings"]["use_speaker_boost"], true);
  previewer.stop();
  EXPECT_EQ(previewer.playingVoiceID(), std::nullopt);
}

TEST_F(VoicePreviewerTest, ARejectedKeyPlaysNothingAndCachesNothing) {
  server.script({Reply{200, sample, "audio/mpeg"}, Reply{401, "{}"}});
  VoicePreviewer previewer(makeCurlSession(), makePulseAudioPlayer(), server.url("/v1"));
  ASSERT_TRUE(previewer.play("EXAVITQu4vr4xnSDxMaL", "good"));
  // Starting another voice stops the first at once, before the second answer is in.
  auto refused = previewer.play("ErXwobaYiN019PkySvjV", "bad");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "That ElevenLabs API key was rejected.");
  EXPECT_EQ(previewer.playingVoiceID(), std::nullopt);
  EXPECT_FALSE(previewer.isCached("ErXwobaYiN019PkySvjV"));
  EXPECT_TRUE(previewer.isCached("EXAVITQu4vr4xnSDxMaL"));
  previewer.clearCache();
  EXPECT_FALSE(previewer.isCached("EXAVITQu4vr4xnSDxMaL"));
}

TEST_F(VoicePreviewerTest, BytesThatAreNoAudioDoNotPlayAndAreAskedForAgain) {
  server.script({Reply{200, "definitely not mpeg audio", "audio/mpeg"}, Reply{200, sample, "audio/mpeg"}});
  VoicePreviewer previewer(makeCurlSession(), makePulseAudioPlayer(), server.url("/v1"));
  auto played = previewer.play("ThT5KcBeYPX3keUQqHPh", "key");
  ASSERT_FALSE(played);
  EXPECT_TRUE(played.error().message().starts_with("Couldn't play the voice sample: ")) << played.error().message();
  EXPECT_FALSE(previewer.isCached("ThT5KcBeYPX3keUQqHPh"));
  EXPECT_EQ(previewer.playingVoiceID(), std::nullopt);
  ASSERT_TRUE(previewer.play("ThT5KcBeYPX3keUQqHPh", "key"));
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(previewer.isCached("ThT5KcBeYPX3keUQqHPh"));
  previewer.stop();
}

TEST_F(VoicePreviewerTest, ASystemVoicePreviewPlaysAndStopsAtOnce) {
  auto synth = makeEspeakSynthesizer();
  SystemVoicePreviewer previewer(*synth, makePulseAudioPlayer());
  previewer.play("system:gmw/en-US", 1.0);
  EXPECT_TRUE(previewer.isPlaying());
  previewer.play("system:gmw/en-GB", 1.0);
  EXPECT_TRUE(previewer.isPlaying());
  previewer.stop();
  EXPECT_FALSE(previewer.isPlaying());
}

}  // namespace
}  // namespace vx
