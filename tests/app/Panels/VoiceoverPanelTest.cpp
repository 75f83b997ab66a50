#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Panels/SegmentRow.h"
#include "app/Panels/VoiceoverPanel.h"
#include "appmodel/JobDefaults.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/net/HTTPSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/AppModelFixture.h"
#include "support/KeyringTurn.h"
#include "support/LoopbackHTTPServer.h"
#include "support/SoundServerLock.h"
#include "tests/app/Inspectors/InspectorProjects.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/SystemVoices/SystemVoicePreviewer.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx::voiceover_panel_tests {

// A keyring that holds its one item in memory, or refuses like a desktop without a Secret Service.
class MemoryKeyring final : public SecretStore {
 public:
  bool refuses = false;
  std::optional<std::string> stored;
  std::expected<void, SecretError> store(const SecretQuery&, const std::string&,
                                         const std::string& secret) override {
    if (refuses) return std::unexpected(SecretError(SecretError::Kind::serviceUnavailable, "no keyring"));
    stored = secret;
    return {};
  }
  std::expected<std::optional<std::string>, SecretError> lookup(const SecretQuery&) override {
    return stored;
  }
  std::expected<void, SecretError> clear(const SecretQuery&) override {
    stored.reset();
    return {};
  }
};

// Holds the speaking job until the test opens it.
struct SpeechGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool entered = false;
  void letGo() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class VoiceoverPanelTest : public testing::AppModelFixture {
 protected:
  std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();

  VoiceoverServices services(std::shared_ptr<SecretStore> store = nullptr) {
    VoiceoverServices s;
    s.synthesizer = std::shared_ptr<SpeechSynthesizer>(makeEspeakSynthesizer());
    s.keyring = store ? store : keyring;
    s.credentials = std::make_shared<VoiceCredentials>(*s.keyring);
    return s;
  }
  AppModel& openWith(JobServices jobs, const std::string& name = "Narrated") {
    AppModelServices s = AppModelFixture::services();
    s.jobs = std::move(jobs);
    AppModel& m = makeModel(std::move(s));
    open(testing::saveRecording(testing::demoRecording(name), root / "Projects"));
    return m;
  }
};

TEST_F(VoiceoverPanelTest, GeneratesWithAComputerVoiceIntoThePackageAndCloses) {
  AppModel& m = openWith({});
  VoiceoverPanel panel(m, services());
  EXPECT_EQ(panel.windowTitle(), QStringLiteral("Voiceover Studio"));
  EXPECT_EQ(panel.size(), QSize(820, 580));
  EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
  panel.show();
  ASSERT_TRUE(SystemVoices::isSystem(panel.plan().voice.voiceID))
      << "without a key the voice check picks espeak-ng";
  EXPECT_FALSE(panel.systemNote()->isHidden());
  EXPECT_EQ(panel.costFirst()->text(), QStringLiteral("Free — made on this computer"));
  ASSERT_FALSE(panel.plan().segments.empty()) << "the automatic plan";
  // Keep two short lines so that the real synthesis is quick.
  panel.editablePlan().segments.resize(2);
  panel.planChanged(true);
  panel.rows()[0]->textEditor()->setPlainText(QStringLiteral("Here is the dashboard."));
  EXPECT_TRUE(panel.plan().segments[0].isDirty);

  QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
  EXPECT_TRUE(panel.isGenerating());
  EXPECT_EQ(panel.generateButton()->text(), QStringLiteral("Generating…"));
  ASSERT_TRUE(pump([&] { return panel.result() == QDialog::Accepted; }));
  EXPECT_FALSE(panel.isVisible());
  ASSERT_TRUE(m.project->value().voiceover);
  const auto& spoken = m.project->value().voiceover->segments;
  ASSERT_EQ(spoken.size(), 2u);
  ASSERT_TRUE(spoken[0].audioAsset);
  EXPECT_TRUE(std::filesystem::exists(m.package->value().assetURL(*spoken[0].audioAsset)));
  EXPECT_EQ(model->undoStack->size(), 1u);
}

TEST_F(VoiceoverPanelTest, ListenPlaysTheComputerVoiceSampleOnTheSoundServer) {
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  testing::SoundServerLock sound;
  AppModel& m = openWith({});
  VoiceoverServices s = services();
  auto previewer = std::make_shared<SystemVoicePreviewer>(*s.synthesizer, makePulseAudioPlayer());
  s.systemPreviewer = previewer;
  VoiceoverPanel panel(m, std::move(s));
  panel.show();
  ASSERT_TRUE(SystemVoices::isSystem(panel.plan().voice.voiceID));
  QTest::mouseClick(panel.listenButton(), Qt::LeftButton);
  EXPECT_TRUE(previewer->isPlaying()) << "the sample plays through the sound server";
  EXPECT_TRUE(panel.previewErrorLabel()->isHidden());
  previewer->stop();
}

TEST_F(VoiceoverPanelTest, AProjectSwitchedDuringGenerationLeavesThePanelOpen) {
  auto gate = std::make_shared<SpeechGate>();
  JobServices jobs = JobDefaults::completed({});
  jobs.speakVoiceover = [gate, real = jobs.speakVoiceover](
                            const std::string& key, const ProjectPackage& package, const VoiceoverPlan& plan,
                            std::optional<double> limit, const VoiceoverStudio::ProgressHandler& progress,
                            std::stop_token stop) {
    std::unique_lock lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->open; });
    lock.unlock();
    return real(key, package, plan, limit, progress, stop);
  };
  AppModel& m = openWith(jobs, "First");
  VoiceoverPanel panel(m, services());
  panel.show();
  panel.editablePlan().segments.resize(1);
  panel.planChanged(true);
  QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(60), [&] { return gate->entered; }));
  }
  open(testing::saveRecording(testing::demoRecording("Second"), root / "Projects"));
  gate->letGo();
  ASSERT_TRUE(pump([&] { return !panel.isGenerating(); }));
  EXPECT_TRUE(panel.isVisible()) << "a dropped generation keeps the sheet open with its plan";
  EXPECT_EQ(panel.plan().segments.size(), 1u);
  EXPECT_FALSE(m.project->value().voiceover);
}

TEST_F(VoiceoverPanelTest, TheServiceRefusingTheKeyKeepsThePanelOpen) {
  testing::LoopbackHTTPServer server;
  server.script({{401, R"({"detail":{"status":"invalid_api_key","message":"Invalid API key"}})"}});
  JobServices jobs;
  const std::string base = server.url();
  jobs.speakVoiceover = [base](const std::string& key, const ProjectPackage& package,
                               const VoiceoverPlan& plan, std::optional<double> limit,
                               const VoiceoverStudio::ProgressHandler& progress,
                               std::stop_token stop) -> std::expected<VoiceoverPlan, JobFailure> {
    std::unique_ptr<SpeechSynthesizer> synthesizer = makeEspeakSynthesizer();
    const VoiceoverStudio studio(ElevenLabsClient(key, base, std::shared_ptr<HTTPSession>(makeCurlSession())),
                                 package, *synthesizer);
    auto spoken = studio.generate(plan, limit, progress, stop);
    if (!spoken) return std::unexpected(JobFailure(spoken.error().error.message()));
    return std::move(*spoken);
  };
  jobs.accountVoices = [](const std::string&, std::stop_token) {
    return std::expected<std::vector<ElevenVoice>, JobFailure>(ElevenLabsClient::builtInVoices());
  };
  AppModel& m = openWith(jobs);
  m.elevenLabsKey.set("sk_test_0123456789");
  VoiceoverPanel panel(m, services());
  panel.show();
  ASSERT_TRUE(pump([&] { return !panel.voiceOptions().empty() && m.voices->size() > 0; }));
  const std::string serviceVoice = ElevenLabsClient::builtInVoices().front().voiceID;
  panel.editablePlan().voice.voiceID = serviceVoice;
  panel.editablePlan().segments.resize(1);
  panel.planChanged(true);
  EXPECT_TRUE(panel.keyPrompt()->isHidden());
  EXPECT_FALSE(panel.serviceSliders()->isHidden());
  QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return !panel.isGenerating(); }));
  EXPECT_EQ(m.errorMessage.get(), "That ElevenLabs API key was rejected.");
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(m.project->value().voiceover);
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().headers.at("xi-api-key"), "sk_test_0123456789");
}

TEST_F(VoiceoverPanelTest, AutoDirectorAsksBeforeReplacingTypedLines) {
  AppModel& m = openWith({});
  VoiceoverPanel panel(m, services());
  int asked = 0;
  bool answer = false;
  panel.setReplaceQuestion([&](QWidget*) {
    ++asked;
    return answer;
  });
  panel.editablePlan().segments = {VoiceoverSegment::line("My own words")};
  panel.planChanged(true);
  panel.runAutoDirector();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(panel.plan().segments.size(), 1u) << "Cancel keeps the lines";
  answer = true;
  panel.productField()->setText(QStringLiteral("Acme"));
  panel.runAutoDirector();
  EXPECT_EQ(asked, 2);
  EXPECT_GT(panel.plan().segments.size(), 1u);
  EXPECT_NE(panel.plan().segments.front().text.find("Acme"), std::string::npos);

  panel.editablePlan().segments = {VoiceoverSegment::line("")};
  panel.runAutoDirector();
  EXPECT_EQ(asked, 2) << "a plan without typed text is replaced at once";
  EXPECT_EQ(model->undoStack->size(), 0u) << "the sheet never edits the project before generating";
}

TEST_F(VoiceoverPanelTest, KeysAreTrimmedRefusedWithControlsAndStoredOnlyInTheKeyring) {
  AppModel& m = openWith({});
  VoiceoverPanel panel(m, services());
  panel.show();
  panel.keyField()->setText(QStringLiteral("123456789"));
  EXPECT_FALSE(panel.saveKeyButton()->isEnabled());
  panel.keyField()->setText(QStringLiteral("1234567890"));
  EXPECT_TRUE(panel.saveKeyButton()->isEnabled());
  panel.keyField()->setText(QStringLiteral("sk_abc\ndefghijk"));
  EXPECT_FALSE(panel.saveKeyButton()->isEnabled());
  panel.saveKey();
  EXPECT_FALSE(keyring->stored) << "a key with a control character is refused before the keyring";

  keyring->refuses = true;
  panel.keyField()->setText(QStringLiteral("  sk_0123456789  "));
  panel.saveKey();
  EXPECT_FALSE(m.elevenLabsKey.get());
  ASSERT_TRUE(m.errorMessage.get());
  EXPECT_NE(m.errorMessage.get()->find("keyring"), std::string::npos);
  EXPECT_FALSE(panel.keyField()->text().isEmpty()) << "the draft stays after a failure";

  keyring->refuses = false;
  panel.saveKey();
  EXPECT_EQ(keyring->stored, "sk_0123456789");
  EXPECT_EQ(m.elevenLabsKey.get(), "sk_0123456789");
  EXPECT_TRUE(panel.keyField()->text().isEmpty()) << "the draft is cleared after a save";
  EXPECT_TRUE(panel.keyPrompt()->isHidden());
}

TEST_F(VoiceoverPanelTest, TheDesktopKeyringHoldsTheTrimmedKey) {
  if (!testing::KeyringTurn::available()) GTEST_SKIP() << "the test script's keyring is not running";
  std::shared_ptr<SecretStore> desktop(makeLibsecretStore());
  testing::KeyringTurn turn([&] { VoiceCredentials(*desktop).clear(); });
  AppModel& m = openWith({});
  VoiceoverPanel panel(m, services(desktop));
  panel.keyField()->setText(QStringLiteral("\tsk_desktop_0123456789 "));
  panel.saveKey();
  EXPECT_EQ(VoiceCredentials(*desktop).load(), "sk_desktop_0123456789");
  VoiceCredentials(*desktop).clear();
  m.elevenLabsKey.set(std::nullopt);
  panel.keyField()->setText(QStringLiteral("sk_new\nline_0123456789"));
  panel.saveKey();
  EXPECT_FALSE(VoiceCredentials(*desktop).load()) << "a key with a newline is refused";
}

TEST_F(VoiceoverPanelTest, WithoutASecretServiceNothingIsWrittenUnderTheConfigurationFolder) {
  const auto config = root / "config";
  std::filesystem::create_directories(config);
  AppModel& m = openWith({});
  keyring->refuses = true;
  VoiceoverPanel panel(m, services());
  panel.keyField()->setText(QStringLiteral("sk_0123456789abc"));
  panel.saveKey();
  EXPECT_TRUE(m.errorMessage.get());
  EXPECT_TRUE(std::filesystem::is_empty(config));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("sk_0123456789abc"), std::string::npos) << entry.path();
  }
}

}  // namespace vx::voiceover_panel_tests
