// Agent consent over a settings file of its own and a scripted prompter: one question per client
// at a time, answers bound to the name and the program, forgetting, the switch, cleaned names.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "app/Agent/ConsentNames.h"
#include "app/Agent/MCPConsent.h"

namespace vx::mcp_consent_tests {

class ScriptedPrompter : public ConsentPrompter {
 public:
  void ask(const ConsentQuestion& question, std::function<void(bool)> answered) override {
    asked.push_back(question);
    pending.push_back(std::move(answered));
  }
  void answer(bool allowed) {
    ASSERT_FALSE(pending.empty());
    auto next = std::move(pending.front());
    pending.erase(pending.begin());
    next(allowed);
  }
  std::vector<ConsentQuestion> asked;
  std::vector<std::function<void(bool)>> pending;
};

class Consent : public ::testing::Test {
 protected:
  std::unique_ptr<QSettings> settings() const {
    return std::make_unique<QSettings>(dir.filePath("consent.conf"), QSettings::IniFormat);
  }
  // Each consent reads the file through settings of its own, as a later run of the application would.
  std::unique_ptr<MCPConsent> make() {
    files.push_back(settings());
    return std::make_unique<MCPConsent>(*files.back(), &prompter);
  }

  QTemporaryDir dir;
  ScriptedPrompter prompter;
  std::vector<std::unique_ptr<QSettings>> files;
};

TEST_F(Consent, TwoCallsShareOneQuestionAndTheAnswerIsKeptForNameAndProgram) {
  auto consent = make();
  EXPECT_TRUE(consent->isEnabled());
  std::vector<bool> answers;
  consent->ask("claude-code", "/usr/bin/node", [&](bool a) { answers.push_back(a); });
  consent->ask("claude-code", "/usr/bin/node", [&](bool a) { answers.push_back(a); });
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0], (ConsentQuestion{"claude-code", "/usr/bin/node"}));
  prompter.answer(true);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  consent->ask("claude-code", "/usr/bin/node", [&](bool a) { answers.push_back(a); });
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(answers.back(), true);

  // Another program declaring the same name is another client.
  consent->ask("claude-code", "/tmp/evil", [&](bool a) { answers.push_back(a); });
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].program, "/tmp/evil");
  prompter.answer(false);
  EXPECT_EQ(answers.back(), false);

  // Names differing in case are two clients.
  consent->ask("Claude-Code", "/usr/bin/node", [&](bool a) { answers.push_back(a); });
  EXPECT_EQ(prompter.asked.size(), 3u);
  prompter.answer(false);

  // The answers last across launches, allowed first.
  auto again = make();
  EXPECT_EQ(again->clients(), (std::vector<MCPConsent::Client>{{"claude-code", "/usr/bin/node", true},
                                                               {"claude-code", "/tmp/evil", false},
                                                               {"Claude-Code", "/usr/bin/node", false}}));
}

// A 97-character name: the question shows it whole, the entry keeps it cut with its mark.
TEST_F(Consent, ALongNameIsAskedWholeAndKeptWithAMark) {
  auto consent = make();
  const std::string name = "mcp-inspector-session-0f3a9c2b7d4e41a6b8c05e2d9f7a1b3-automation-for-the-nightly-release-checks-x";
  ASSERT_EQ(name.size(), 97u);
  consent->ask(name, "/usr/bin/node", [](bool) {});
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].wholeName, name);
  EXPECT_EQ(prompter.asked[0].client, name.substr(0, 63) + "…");
  prompter.answer(true);
  EXPECT_EQ(consent->clients().front().name, name.substr(0, 63) + "…");
  bool again = false;
  consent->ask(name, "/usr/bin/node", [&](bool allowed) { again = allowed; });
  EXPECT_TRUE(again) << "the answer is kept for the long name";
  EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(Consent, OneQuestionIsUpAtATimeAndForgettingAsksAgain) {
  auto consent = make();
  int a = 0, b = 0;
  consent->ask("one", "/bin/a", [&](bool allowed) { a = allowed ? 1 : -1; });
  consent->ask("two", "/bin/b", [&](bool allowed) { b = allowed ? 1 : -1; });
  ASSERT_EQ(prompter.asked.size(), 1u);
  prompter.answer(false);
  EXPECT_EQ(a, -1);
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].client, "two");
  prompter.answer(true);
  EXPECT_EQ(b, 1);

  consent->revoke("one", "/bin/a");
  consent->ask("one", "/bin/a", [&](bool allowed) { a = allowed ? 1 : -1; });
  EXPECT_EQ(prompter.asked.size(), 3u);
  prompter.answer(true);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(consent->clients().size(), 2u);

  // The switch keeps every answer.
  consent->setEnabled(false);
  consent->setEnabled(true);
  EXPECT_EQ(make()->clients().size(), 2u);
}

TEST_F(Consent, TheSwitchReadsOnUnlessFalseIsStored) {
  {
    auto stored = settings();
    stored->setValue(MCPConsent::kEnabledKey, "maybe");
  }
  EXPECT_TRUE(make()->isEnabled());
  make()->setEnabled(false);
  EXPECT_FALSE(make()->isEnabled());
}

TEST_F(Consent, ShownNamesArePlainShortTextAndTheListsAreCapped) {
  EXPECT_EQ(ConsentNames::shown("evil\nname\x1b[31m"), "evilname[31m");
  EXPECT_EQ(ConsentNames::shown("a\u202Eb"), "ab");
  EXPECT_EQ(ConsentNames::shown(""), "Unnamed client");
  // A name cut for the list says so with "…"; the question shows it whole.
  const std::string longName(100, 'x');
  EXPECT_EQ(ConsentNames::shown(longName), std::string(63, 'x') + "…");
  EXPECT_EQ(ConsentNames::whole(longName), longName);
  EXPECT_EQ(ConsentNames::shown(std::string(64, 'x')), std::string(64, 'x')) << "64 fit without a mark";
  EXPECT_EQ(ConsentNames::whole(std::string(600, 'x')), std::string(511, 'x') + "…");
  // Characters, not bytes: 63 of them, each two bytes, and the mark.
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  EXPECT_EQ(ConsentNames::shown(accents).size(), 2 * 63 + std::string("…").size());

  auto consent = make();
  for (std::size_t i = 0; i < MCPConsent::kListLimit + 5; ++i) {
    consent->ask("client " + std::to_string(i), "/p", [](bool) {});
    prompter.answer(false);
  }
  const auto clients = consent->clients();
  ASSERT_EQ(clients.size(), MCPConsent::kListLimit);
  EXPECT_EQ(clients.front().name, "client 5");
}

}  // namespace vx::mcp_consent_tests

namespace vx::mcp_consent_tests {

TEST_F(Consent, AnAnswerStoredBeforehandIsRead) {
  {
    auto stored = settings();
    stored->setValue(MCPConsent::kAllowedKey,
                     QStringList{QString::fromStdString(ConsentNames::entry("road", "/usr/bin/node"))});
    stored->sync();
  }
  auto consent = make();
  EXPECT_EQ(consent->clients(), (std::vector<MCPConsent::Client>{{"road", "/usr/bin/node", true}}));
  std::optional<bool> answer;
  consent->ask("road", "/usr/bin/node", [&](bool allowed) { answer = allowed; });
  EXPECT_EQ(answer, true);
  EXPECT_TRUE(prompter.asked.empty());
}

}  // namespace vx::mcp_consent_tests

namespace vx::mcp_consent_tests {

TEST_F(Consent, QuestionsUpWhenTheApplicationEndsAreRefusedAndNotStored) {
  auto consent = make();
  std::vector<bool> answers;
  consent->ask("one", "/p", [&](bool a) { answers.push_back(a); });
  consent->ask("two", "/p", [&](bool a) { answers.push_back(a); });
  consent->refuseWaiting();
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_TRUE(consent->clients().empty());
  EXPECT_EQ(consent->pendingQuestions(), 0u);
}

}  // namespace vx::mcp_consent_tests
