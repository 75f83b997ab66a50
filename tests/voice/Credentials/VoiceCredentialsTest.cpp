#include "voice/Credentials/VoiceCredentials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/secrets/SecretStore.h"
#include "support/KeyringTurn.h"

namespace vx {
namespace {

// Against gnome-keyring on the private session bus that scripts/test starts, one test at a time.
class VoiceCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::KeyringTurn::available()) {
      GTEST_SKIP() << "VEXMARA_TEST_KEYRING is not set: no test keyring (scripts/test starts one)";
    }
    turn_.emplace([this] { credentials.clear(); });
    ASSERT_TRUE(turn_->held());
  }
  void TearDown() override { turn_.reset(); }

  std::optional<testing::KeyringTurn> turn_;

  std::unique_ptr<SecretStore> store = makeLibsecretStore();
  VoiceCredentials credentials{*store};
};

TEST_F(VoiceCredentialsTest, ASecondSaveReplacesTheFirstKey) {
  ASSERT_TRUE(credentials.save("first-key"));
  ASSERT_TRUE(credentials.save("second-key"));
  EXPECT_EQ(credentials.load(), "second-key");
  credentials.clear();
  EXPECT_EQ(credentials.load(), std::nullopt);
  // Clearing with nothing stored is no error.
  credentials.clear();
}

TEST_F(VoiceCredentialsTest, KeysComeBackExactlyAsSaved) {
  const std::string key = "sk_\xC3\xA9\xE2\x9C\x93 key with spaces ";
  ASSERT_TRUE(credentials.save(key));
  EXPECT_EQ(credentials.load(), key);
}

// Stored by something else under our item: bytes that are no UTF-8 text, or nothing at all, are no key.
TEST_F(VoiceCredentialsTest, StoredBytesThatAreNotUTF8OrEmptyGiveNoKey) {
  for (const std::string stored : {std::string("sk_\xFF\xFE-not-text"), std::string("sk_\xC0\xAF-overlong"),
                                   std::string("sk_\xED\xA0\x80-surrogate"), std::string()}) {
    ASSERT_TRUE(store->store(VoiceCredentials::query(), "planted", stored));
    auto raw = store->lookup(VoiceCredentials::query());
    ASSERT_TRUE(raw && *raw);
    EXPECT_EQ(**raw, stored) << "the keyring keeps the bytes as they were stored";
    EXPECT_EQ(credentials.load(), std::nullopt);
  }
}

TEST_F(VoiceCredentialsTest, TheItemCarriesTheServiceAndAccount) {
  ASSERT_TRUE(credentials.save("visible-to-secret-tool"));
  auto found = store->lookup(SecretQuery{"com.vexmara.Password", {{"service", "com.vexmara.elevenlabs"}, {"account", "api-key"}}});
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(*found, "visible-to-secret-tool");
}

TEST_F(VoiceCredentialsTest, AFailedSaveKeepsThePreviousKey) {
  ASSERT_TRUE(credentials.save("kept-key"));
  // A collection that does not exist refuses the write before anything changes.
  auto broken = makeLibsecretStore("/org/freedesktop/secrets/collection/no_such_collection");
  const VoiceCredentials failing(*broken);
  auto saved = failing.save("lost-key");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), VoiceError::Kind::network);
  EXPECT_TRUE(saved.error().message().starts_with("Could not reach ElevenLabs: keyring write failed (")) << saved.error().message();
  EXPECT_EQ(saved.error().message().find("lost-key"), std::string::npos);
  EXPECT_EQ(credentials.load(), "kept-key");
}

// A process of its own, whose session bus names a socket nothing listens on.
TEST(VoiceCredentialsWithoutKeyring, SavingFailsWithNoClearTextFallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexmara-no-bus", 1);
        auto store = makeLibsecretStore();
        const VoiceCredentials credentials(*store);
        auto saved = credentials.save("nowhere-to-go");
        const bool failedHonestly = !saved && saved.error().kind() == VoiceError::Kind::network &&
                                    !credentials.load().has_value();
        std::_Exit(failedHonestly ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx
