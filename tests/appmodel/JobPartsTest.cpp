// The pieces the model's jobs share: the progress relay, the user's locale and the fingerprint key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "appmodel/FingerprintKey.h"
#include "appmodel/JobThreads.h"
#include "appmodel/ProgressRelay.h"
#include "appmodel/UserLocale.h"
#include "core/Util/AtomicFile.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/secrets/SecretStore.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

TEST(ProgressRelay, ManyReportsFromAnotherThreadWaitAsOneDeliveryOfTheLatest) {
  ManualMainQueue main;
  auto alive = std::make_shared<int>(0);
  std::vector<int> seen;
  auto relay = ProgressRelay<int>::make(MainHandoff{&main, alive}, [&](const int& v) { seen.push_back(v); });
  std::thread reporter([handler = relay->handler()] {
    for (int i = 1; i <= 10'000; ++i) handler(i);
  });
  reporter.join();
  EXPECT_EQ(main.pendingCount(), 1u);
  main.runPending();
  EXPECT_EQ(seen, std::vector<int>{10'000});

  // Interleaved with the main thread, the values arrive in the order reported.
  seen.clear();
  std::thread again([handler = relay->handler(), &main] {
    for (int i = 1; i <= 300; ++i) {
      handler(i);
      if (i % 7 == 0) std::this_thread::yield();
    }
  });
  while (!main.runUntil([&] { return !seen.empty() && seen.back() == 300; }, std::chrono::milliseconds(20))) {
  }
  again.join();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  // Closed: a waiting delivery and later reports are dropped, and a gone model hears nothing.
  relay->report(400);
  relay->close();
  relay->report(500);
  main.runPending();
  EXPECT_EQ(seen.back(), 300);
  auto other = ProgressRelay<int>::make(MainHandoff{&main, alive}, [&](const int& v) { seen.push_back(v); });
  other->report(600);
  alive.reset();
  main.runPending();
  EXPECT_EQ(seen.back(), 300);
}

TEST(JobThreads, CancelsAndWaitsForTheJobsStillRunningWhenItGoes) {
  auto task = ModelTask::make();
  std::atomic<bool> stopped{false};
  {
    JobThreads threads;
    threads.start(task, [&](std::stop_token stop) {
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock lock(m);
      cv.wait(lock, stop, [] { return false; });
      stopped = true;
    });
    EXPECT_EQ(threads.running(), 1u);
  }
  EXPECT_TRUE(task->isCancelled());
  EXPECT_TRUE(stopped.load());
}

TEST(UserLocale, TakesTheFirstSetVariableWithoutEncodingOrModifier) {
  struct Case {
    std::optional<std::string_view> all, messages, lang;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "de_DE.UTF-8", "de_DE"},
      {"fr_FR.UTF-8@euro", "de_DE.UTF-8", "en_GB.UTF-8", "fr_FR"},
      {"", "pt_BR.UTF-8", "en_GB", "pt_BR"},
      {std::nullopt, std::nullopt, "C.UTF-8", "en_US"},
      {"POSIX", "de_DE", "de_DE", "en_US"},
      {std::nullopt, std::nullopt, std::nullopt, "en_US"},
      {std::nullopt, "sr_RS@latin", std::nullopt, "sr_RS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeIdentifier(c.all, c.messages, c.lang), c.expected)
        << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
  }
}

// A keyring that answers from memory, or refuses everything.
class MemoryKeyring final : public SecretStore {
 public:
  bool refuses = false;
  std::map<std::string, std::string> items;
  std::expected<void, SecretError> store(const SecretQuery& q, const std::string&,
                                         const std::string& secret) override {
    if (refuses) return std::unexpected(SecretError(SecretError::Kind::serviceUnavailable, "no keyring"));
    items[q.schema] = secret;
    return {};
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery& q) override {
    if (refuses) return std::unexpected(SecretError(SecretError::Kind::serviceUnavailable, "no keyring"));
    const auto found = items.find(q.schema);
    return found == items.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::expected<void, SecretError> clear(const SecretQuery&) override { return {}; }
};

TEST(FingerprintKey, MadeOnceAndKeptInTheKeyringOrElseInAPrivateFile) {
  const std::filesystem::path folder = testing::makeTestFolder("fingerprint") / "Vexmara";
  MemoryKeyring keyring;
  const auto first = FingerprintKey::installationKey(&keyring, folder);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(FingerprintKey::installationKey(&keyring, folder), first);
  EXPECT_FALSE(std::filesystem::exists(folder / FingerprintKey::kFileName))
      << "never in the clear beside a keyring";

  keyring.refuses = true;
  const auto fromFile = FingerprintKey::installationKey(&keyring, folder);
  ASSERT_TRUE(fromFile);
  EXPECT_NE(fromFile, first);
  struct stat info {};
  ASSERT_EQ(::stat((folder / FingerprintKey::kFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(FingerprintKey::installationKey(nullptr, folder), fromFile);

  ASSERT_TRUE(AtomicFile::write(folder / FingerprintKey::kFileName, "not a key"));
  const auto replaced = FingerprintKey::installationKey(nullptr, folder);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->size(), 32u);
  EXPECT_FALSE(FingerprintKey::installationKey(nullptr, std::nullopt));
  std::filesystem::remove_all(folder.parent_path());
}

TEST(FingerprintKey, TheKeyringIsToldAboutFirstAndARefusalKeepsTheKeyInTheFileWithANote) {
  const std::filesystem::path folder = testing::makeTestFolder("fingerprint-talk") / "Vexmara";
  // A keyring that answers look-ups and refuses to store (the person closed its password prompt).
  class RefusingKeyring final : public SecretStore {
   public:
    int stores = 0;
    std::expected<void, SecretError> store(const SecretQuery&, const std::string&,
                                           const std::string&) override {
      ++stores;
      return std::unexpected(SecretError(SecretError::Kind::refused, "dismissed"));
    }
    std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery&) override {
      return std::optional<std::string>();
    }
    std::expected<void, SecretError> clear(const SecretQuery&) override { return {}; }
  } refusing;
  std::vector<std::string> heard;
  FingerprintKey::KeyringTalk talk;
  talk.beforeStoring = [&] { heard.push_back("why " + std::to_string(refusing.stores)); };
  talk.keptInFile = [&](const std::filesystem::path& file) { heard.push_back("file " + file.string()); };
  const auto first = FingerprintKey::installationKey(&refusing, folder, talk);
  ASSERT_TRUE(first);
  EXPECT_EQ(heard,
            (std::vector<std::string>{"why 0", "file " + (folder / FingerprintKey::kFileName).string()}))
      << "the reason comes before the keyring is asked";
  struct stat info {};
  ASSERT_EQ(::stat((folder / FingerprintKey::kFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  heard.clear();
  EXPECT_EQ(FingerprintKey::installationKey(&refusing, folder, talk), first);
  EXPECT_TRUE(heard.empty()) << "the refused keyring is not asked again";
  EXPECT_EQ(refusing.stores, 1);

  MemoryKeyring accepting;
  const std::filesystem::path other = folder.parent_path() / "Other";
  EXPECT_TRUE(FingerprintKey::installationKey(&accepting, other, talk));
  EXPECT_EQ(heard, (std::vector<std::string>{"why 1"}));
  EXPECT_TRUE(FingerprintKey::installationKey(&accepting, other, talk));
  EXPECT_EQ(heard.size(), 1u) << "told once, when the key is first stored";
  std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace vx
