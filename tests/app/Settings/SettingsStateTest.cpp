#include <gtest/gtest.h>

#include "app/Settings/SettingsState.h"
#include "app/Settings/VoiceKeySettings.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/VoiceoverJob.h"
#include "platform/secrets/SecretStore.h"
#include "support/AppModelFixture.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx::SettingsStateTests {

using SettingsState::KeyDraft;
using SettingsState::Tone;
using SettingsState::ValidationLine;

TEST(SettingsState, AKeyIsTrimmedNeedsTenCharactersAndNoControlCharacter) {
  const std::string refused = "An API key can't contain control characters.";
  const struct {
    std::string typed;
    KeyDraft draft;
  } cases[] = {
      {"123456789", {"123456789", false, std::nullopt}},
      {"1234567890", {"1234567890", true, std::nullopt}},
      {"  sk_1234567890 \n", {"sk_1234567890", true, std::nullopt}},
      {"\t \xC2\xA0"
       "abcdefghij"
       "\r\n",
       {"abcdefghij", true, std::nullopt}},
      {"   123456789   ", {"123456789", false, std::nullopt}},
      {"abcde\nfghij", {"abcde\nfghij", false, refused}},
      {"abcde\tfghij", {"abcde\tfghij", false, refused}},
      {"abcde\x7F"
       "fghij",
       {"abcde\x7F"
        "fghij",
        false, refused}},
      {"abcde\xC2\x85"
       "fghij",
       {"abcde\xC2\x85"
        "fghij",
        false, refused}},
      // Ten characters as people see them, more bytes and code points.
      {"e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       {"e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81"
        "e\xCC\x81",
        false, std::nullopt}},
      {"", {"", false, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsState::checkDraft(c.typed), c.draft) << c.typed;
}

TEST(SettingsState, TheCaptionAndTheLineUnderTheButtons) {
  EXPECT_EQ(SettingsState::keyCaption(std::nullopt), "Add your key to enable AI voiceover.");
  EXPECT_EQ(SettingsState::keyCaption(std::string()), "Add your key to enable AI voiceover.");
  EXPECT_EQ(SettingsState::keyCaption(std::string("k")), "A key is stored in your keyring.");
  EXPECT_EQ(SettingsState::validationLine(VoiceListing::listed, 12),
            (ValidationLine{"Saved — 12 voices available.", Tone::success}));
  EXPECT_EQ(SettingsState::validationLine(VoiceListing::failed, 5),
            (ValidationLine{"Saved — 5 voices available.", Tone::success}));
  EXPECT_EQ(SettingsState::validationLine(VoiceListing::listed, 1),
            (ValidationLine{"Saved — 1 voice available.", Tone::success}));
  EXPECT_EQ(SettingsState::validationLine(VoiceListing::keyRejected, 5),
            (ValidationLine{"That ElevenLabs API key was rejected.", Tone::warning}));
}

// A keyring in memory that can be told to refuse writes.
class MemoryKeyring final : public SecretStore {
 public:
  std::map<std::string, std::string> items;
  bool refuse = false;

  std::expected<void, SecretError> store(const SecretQuery& query, const std::string&,
                                         const std::string& secret) override {
    if (refuse) return std::unexpected(SecretError(SecretError::Kind::refused, "the collection is locked"));
    items[query.schema] = secret;
    return {};
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery& query) override {
    const auto found = items.find(query.schema);
    if (found == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  std::expected<void, SecretError> clear(const SecretQuery& query) override {
    items.erase(query.schema);
    return {};
  }
};

class VoiceKeys : public testing::AppModelFixture {
 protected:
  MemoryKeyring keyring;
  VoiceCredentials credentials{keyring};
  std::expected<std::vector<ElevenVoice>, JobFailure> account = std::vector<ElevenVoice>{};
  std::vector<std::string> askedWith;

  AppModel& makeVoiceModel() {
    AppModelServices s = services();
    s.jobs.accountVoices = [this](const std::string& key, std::stop_token) {
      askedWith.push_back(key);
      return account;
    };
    return makeModel(std::move(s));
  }
  std::optional<ValidationLine> save(const VoiceKeySettings& settings, std::string_view typed) {
    std::optional<ValidationLine> shown;
    settings.save(typed, [&](ValidationLine line) { shown = std::move(line); });
    pump([&] { return shown.has_value(); });
    return shown;
  }
  static ElevenVoice voice(const std::string& id) {
    ElevenVoice v;
    v.voiceID = id;
    v.name = id;
    return v;
  }
};

TEST_F(VoiceKeys, ARefusedKeyIsStoredAllTheSameAndTheLineSaysItWasRejected) {
  AppModel& m = makeVoiceModel();
  const VoiceKeySettings settings(m, credentials);
  account = std::unexpected(JobFailure::refused("Your ElevenLabs API key was rejected."));
  EXPECT_EQ(save(settings, "  sk_wrong_key_123 "),
            (ValidationLine{"That ElevenLabs API key was rejected.", Tone::warning}));
  EXPECT_EQ(credentials.load(), "sk_wrong_key_123") << "trimmed, and stored";
  EXPECT_EQ(m.voiceover().elevenLabsKey.get(), "sk_wrong_key_123");
  EXPECT_EQ(askedWith, std::vector<std::string>{"sk_wrong_key_123"});
  EXPECT_EQ(m.voiceover().voices.get(), ElevenLabsClient::builtInVoices());
  EXPECT_FALSE(m.messages().errorMessage.get());

  account = std::vector<ElevenVoice>{voice("a"), voice("b")};
  EXPECT_EQ(save(settings, "sk_right_key_456"),
            (ValidationLine{"Saved — 2 voices available.", Tone::success}));
  account = std::unexpected(JobFailure("Could not reach ElevenLabs: no route to host"));
  EXPECT_EQ(save(settings, "sk_right_key_456"),
            (ValidationLine{"Saved — 5 voices available.", Tone::success}));
}

TEST_F(VoiceKeys, AKeyThatCannotBeSavedChangesNothing) {
  AppModel& m = makeVoiceModel();
  const VoiceKeySettings settings(m, credentials);
  bool shown = false;
  settings.save("short", [&](ValidationLine) { shown = true; });
  settings.save("sk_bad\nkey_1234", [&](ValidationLine) { shown = true; });
  main.runPending();
  EXPECT_FALSE(shown);
  EXPECT_TRUE(keyring.items.empty());
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
  EXPECT_TRUE(askedWith.empty());

  // A keyring that refuses: the error is the model's, the key and the voices stay.
  keyring.refuse = true;
  settings.save("sk_1234567890", [&](ValidationLine) { shown = true; });
  main.runPending();
  EXPECT_FALSE(shown);
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_NE(m.messages().errorMessage.get()->find("keyring write failed"), std::string::npos)
      << *m.messages().errorMessage.get();
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
  EXPECT_TRUE(askedWith.empty());
}

TEST_F(VoiceKeys, RemoveForgetsTheKeyAlsoWhenNoneIsStored) {
  AppModel& m = makeVoiceModel();
  const VoiceKeySettings settings(m, credentials);
  settings.remove();
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
  ASSERT_TRUE(save(settings, "sk_1234567890"));
  settings.remove();
  EXPECT_TRUE(keyring.items.empty());
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
}

}  // namespace vx::SettingsStateTests
