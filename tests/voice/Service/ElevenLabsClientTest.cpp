#include "voice/Service/ElevenLabsClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/net/HTTPSession.h"
#include "support/LoopbackHTTPServer.h"

namespace vx {
namespace {

using Reply = testing::LoopbackHTTPServer::Reply;

constexpr const char* kKey = "sk_test_secret_key_0123";

class ElevenLabsClientTest : public ::testing::Test {
 protected:
  ElevenLabsClient client(std::string key = kKey) const { return ElevenLabsClient(key, server.url("/v1"), session); }

  testing::LoopbackHTTPServer server;
  std::shared_ptr<HTTPSession> session = makeCurlSession();
};

TEST_F(ElevenLabsClientTest, SynthesisSendsTheVoiceInThePathAndTheSettingsAsJSON) {
  server.script({Reply{200, "ID3audio", "audio/mpeg"}});
  VoiceSettings voice = ElevenLabsClient::defaultVoiceSettings();
  voice.speed = 1.25;
  auto audio = client().synthesize("Hello there.", voice);
  ASSERT_TRUE(audio) << audio.error().message();
  EXPECT_EQ(*audio, "ID3audio");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/v1/text-to-speech/60r61Qqf9WmpUt3fhHGT");
  EXPECT_EQ(r.headers.at("xi-api-key"), kKey);
  EXPECT_EQ(r.headers.at("accept"), "audio/mpeg");
  EXPECT_EQ(r.headers.at("content-type"), "application/json");
  const auto body = nlohmann::json::parse(r.body);
  EXPECT_EQ(body, nlohmann::json::parse(R"({"text":"Hello there.","model_id":"eleven_multilingual_v2",
    "voice_settings":{"stability":0.5,"similarity_boost":0.75,"style":0.15,"use_speaker_boost":true,"speed":1.25}})"));
}

TEST_F(ElevenLabsClientTest, StatusCodesMapToTheirErrors) {
  const std::string body300(300, 'x');
  struct Case {
    Reply reply;
    VoiceError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {{401, "{}"}, VoiceError::Kind::unauthorized, "That ElevenLabs API key was rejected."},
      {{403, "{}"}, VoiceError::Kind::unauthorized, "That ElevenLabs API key was rejected."},
      {{429, "{}"}, VoiceError::Kind::quotaExceeded, "Your ElevenLabs character quota is used up."},
      {{500, body300}, VoiceError::Kind::http, "ElevenLabs returned 500: " + std::string(200, 'x')},
      {{502, "\xFF\xFE not utf-8"}, VoiceError::Kind::http, "ElevenLabs returned 502: "},
      {{200, ""}, VoiceError::Kind::emptyResponse, "ElevenLabs returned no audio."},
  };
  for (const Case& c : cases) {
    server.script({c.reply});
    auto audio = client().synthesize("Hi", ElevenLabsClient::defaultVoiceSettings());
    ASSERT_FALSE(audio) << c.reply.status;
    EXPECT_EQ(audio.error().kind(), c.kind) << c.reply.status;
    EXPECT_EQ(audio.error().message(), c.text) << c.reply.status;
  }
}

TEST(VoiceErrorText, TheBodyIsCutAfter200UserPerceivedCharacters) {
  // "é" written as e + combining accent is one character of three bytes.
  std::string body;
  for (int i = 0; i < 250; ++i) body += "e\xCC\x81";
  std::string expected = "ElevenLabs returned 500: ";
  for (int i = 0; i < 200; ++i) expected += "e\xCC\x81";
  EXPECT_EQ(VoiceError::http(500, body).message(), expected);
  EXPECT_EQ(VoiceError::http(500, "short").message(), "ElevenLabs returned 500: short");

  // One character of a million combining marks is cut by bytes, at the start of a code point.
  std::string cluster = "e";
  for (int i = 0; i < 1'000'000; ++i) cluster += "\xCC\x81";
  const std::string message = VoiceError::http(500, cluster).message();
  EXPECT_EQ(message.size(), std::string("ElevenLabs returned 500: ").size() + 1023);
  EXPECT_EQ(message.substr(message.size() - 4), "\xCC\x81\xCC\x81");
}

TEST_F(ElevenLabsClientTest, HostileVoiceIDsAreRefusedBeforeAnyRequest) {
  server.script({Reply{200, "audio", "audio/mpeg"}});
  for (const std::string& id : std::vector<std::string>{"../voices", "a/b", "abc?x=1", "abc#frag", "", std::string(65, 'a'), "voice id",
                               "%2e%2e", "\xC3\xA9"}) {
    VoiceSettings voice = ElevenLabsClient::defaultVoiceSettings();
    voice.voiceID = id;
    auto audio = client().synthesize("Hi", voice);
    ASSERT_FALSE(audio) << id;
    EXPECT_EQ(audio.error().kind(), VoiceError::Kind::invalidArguments) << id;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(ElevenLabsClient::isValidVoiceID(std::string(64, 'a')));
  EXPECT_TRUE(ElevenLabsClient::isValidVoiceID("Ab_9-x"));
}

TEST_F(ElevenLabsClientTest, AnInsecureServiceAddressIsNeverContacted) {
  const ElevenLabsClient insecure(kKey, "http://api.elevenlabs.io/v1", session);
  auto list = insecure.voices();
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind(), VoiceError::Kind::network);
  EXPECT_EQ(list.error().message().find(kKey), std::string::npos);
}

TEST_F(ElevenLabsClientTest, NoConnectionIsANetworkErrorThatNeverShowsTheKey) {
  std::string deadURL;
  {
    testing::LoopbackHTTPServer gone;
    deadURL = gone.url("/v1");
  }
  const ElevenLabsClient client(kKey, deadURL, session);
  auto valid = client.validateKey();
  ASSERT_FALSE(valid);
  EXPECT_EQ(valid.error().kind(), VoiceError::Kind::network);
  EXPECT_TRUE(valid.error().message().starts_with("Could not reach ElevenLabs: ")) << valid.error().message();
  EXPECT_EQ(valid.error().message().find(kKey), std::string::npos);
}

TEST_F(ElevenLabsClientTest, VoicesAreReadInTheServicesOrder) {
  server.script({Reply{200, R"({"voices":[
    {"voice_id":"b","name":"Bea","category":"premade","labels":{"use_case":"tutorial","accent":"British"},"extra":1},
    {"voice_id":"a","name":"Al","labels":null},
    {"voice_id":"c","name":"Cy"}]})"}});
  auto list = client().voices();
  ASSERT_TRUE(list) << list.error().message();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].voiceID, "b");
  EXPECT_EQ((*list)[0].subtitle(), "British \u00B7 tutorial");
  EXPECT_EQ((*list)[1].labels, std::nullopt);
  EXPECT_EQ(server.requests()[0].target, "/v1/voices");
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].headers.at("accept"), "application/json");
  EXPECT_EQ(server.requests()[0].headers.count("content-type"), 0u);
}

TEST_F(ElevenLabsClientTest, AVoiceWithoutANameFailsTheWholeList) {
  server.script({Reply{200, R"({"voices":[{"voice_id":"a","name":"Al"},{"voice_id":"b"}]})"}});
  auto list = client().voices();
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind(), VoiceError::Kind::decodingFailed);
}

TEST_F(ElevenLabsClientTest, ModelsThatCannotSpeakAreDropped) {
  server.script({Reply{200, R"([{"model_id":"m1","name":"One","can_do_text_to_speech":true},
    {"model_id":"m2","name":"Two","can_do_text_to_speech":false},
    {"model_id":"m3","name":"Three"},{"model_id":"m4","name":"Four","can_do_text_to_speech":null}])"}});
  auto models = client().models();
  ASSERT_TRUE(models) << models.error().message();
  std::vector<std::string> ids;
  for (const auto& m : *models) ids.push_back(m.modelID);
  EXPECT_EQ(ids, (std::vector<std::string>{"m1", "m3", "m4"}));
}

TEST_F(ElevenLabsClientTest, OneConnectionHandleServesEveryLine) {
  server.script({Reply{200, "a", "audio/mpeg"}, Reply{200, "b", "audio/mpeg"}, Reply{200, "c", "audio/mpeg"}});
  const auto c = client();
  for (const char* expected : {"a", "b", "c"}) {
    auto audio = c.synthesize("Line", ElevenLabsClient::defaultVoiceSettings());
    ASSERT_TRUE(audio) << audio.error().message();
    EXPECT_EQ(*audio, expected);
  }
  EXPECT_EQ(server.requests().size(), 3u);
}

}  // namespace
}  // namespace vx
