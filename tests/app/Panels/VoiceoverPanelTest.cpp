#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Panels/SegmentRow.h"
#include "app/Panels/VoiceoverPanel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/JobDefaults.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/VoiceoverJob.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/net/HTTPSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/AppModelFixture.h"
#include "support/KeyringTurn.h"
#include "support/LoopbackHTTPServer.h"
#include "support/MP3Tone.h"
#include "support/SinkMonitor.h"
#include "support/SoundServerLock.h"
#include "tests/app/Inspectors/InspectorProjects.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Preview/VoicePreviewer.h"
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

using Reply = testing::LoopbackHTTPServer::Reply;

// Everything the process writes to its standard output and error while one lives; `finish` reads
// it back and passes it on to where it would have gone.
class WrittenOutput {
 public:
  WrittenOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    file_ = std::tmpfile();
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    if (file_) {
      ::dup2(::fileno(file_), 1);
      ::dup2(::fileno(file_), 2);
    }
  }
  ~WrittenOutput() { finish(); }
  WrittenOutput(const WrittenOutput&) = delete;
  WrittenOutput& operator=(const WrittenOutput&) = delete;

  std::string finish() {
    if (!file_) return text_;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text_.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    std::fwrite(text_.data(), 1, text_.size(), stderr);
    return text_;
  }

 private:
  std::FILE* file_ = nullptr;
  int savedOut_ = -1;
  int savedErr_ = -1;
  std::string text_;
};

// An account's voice list in the service's shape: the default voice first, then four others.
std::string accountVoicesJSON() {
  std::string out = R"({"voices":[)";
  const std::vector<std::pair<std::string, std::string>> voices = {{"60r61Qqf9WmpUt3fhHGT", "Rowan"},
                                                                   {"TxGEqnHWrfWFTfGW9XjX", "Josh"},
                                                                   {"EXAVITQu4vr4xnSDxMaL", "Bella"},
                                                                   {"ErXwobaYiN019PkySvjV", "Antoni"},
                                                                   {"ThT5KcBeYPX3keUQqHPh", "Dorothy"}};
  for (std::size_t i = 0; i < voices.size(); ++i) {
    if (i > 0) out += ",";
    out += R"({"voice_id":")" + voices[i].first + R"(","name":")" + voices[i].second +
           R"(","category":"premade","labels":{"accent":"american","age":"middle aged","gender":"male",)"
           R"("use_case":"narration"},"description":null,"preview_url":"https://example.invalid/)" +
           voices[i].first + R"(.mp3","samples":null,"settings":null,"high_quality_base_model_ids":[]})";
  }
  return out + "]}";
}

// The account's voices read by the real client from `baseURL`.
JobServices loopbackVoiceJobs(const std::string& baseURL) {
  JobServices jobs;
  jobs.accountVoices = [baseURL](
                           const std::string& key,
                           std::stop_token stop) -> std::expected<std::vector<ElevenVoice>, JobFailure> {
    auto voices =
        ElevenLabsClient(key, baseURL, std::shared_ptr<HTTPSession>(makeCurlSession())).voices(stop);
    if (!voices) return std::unexpected(JobFailure(voices.error().message()));
    return std::move(*voices);
  };
  return jobs;
}

// Chooses the voice labelled `label` through the voice menu's own items.
bool chooseFromMenu(VoiceoverPanel& panel, const QString& label) {
  std::unique_ptr<QMenu> menu(panel.voiceMenu()->buildMenu(&panel));
  for (QAction* action : menu->actions()) {
    if (action->text() != label) continue;
    action->trigger();
    return true;
  }
  return false;
}

void turnEvents() { QApplication::processEvents(); }

bool waitForPreview(VoiceoverPanel& panel) {
  return QTest::qWaitFor([&] { return !panel.isPreviewing(); }, 60'000);
}

// Every file under `folder` with its size and time of change: what a write would alter.
std::map<std::string, std::string> folderState(const std::filesystem::path& folder) {
  std::map<std::string, std::string> state;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored)) continue;
    const auto size = it->is_regular_file(ignored) ? it->file_size(ignored) : 0;
    const auto changed = it->last_write_time(ignored).time_since_epoch().count();
    state[it->path().string()] = std::to_string(size) + " bytes, changed " + std::to_string(changed);
  }
  return state;
}

bool anyFileHolds(const std::filesystem::path& folder, const std::string& text) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(text) != std::string::npos) return true;
  }
  return false;
}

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
  ASSERT_TRUE(m.document().project->value().voiceover);
  const auto& spoken = m.document().project->value().voiceover->segments;
  ASSERT_EQ(spoken.size(), 2u);
  ASSERT_TRUE(spoken[0].audioAsset);
  EXPECT_TRUE(std::filesystem::exists(m.document().package->value().assetURL(*spoken[0].audioAsset)));
  EXPECT_EQ(model->document().undoStack->size(), 1u);
}

TEST_F(VoiceoverPanelTest, ListenPlaysTheComputerVoiceSampleOnTheSoundServer) {
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  testing::SoundServerLock sound;
  testing::SinkMonitor sink;
  ASSERT_TRUE(sink.isListening()) << sink.startError();
  AppModel& m = openWith({});
  VoiceoverServices s = services();
  auto previewer = std::make_shared<SystemVoicePreviewer>(*s.synthesizer, makePulseAudioPlayer());
  s.systemPreviewer = previewer;
  VoiceoverPanel panel(m, std::move(s));
  panel.show();
  ASSERT_TRUE(SystemVoices::isSystem(panel.plan().voice.voiceID));
  ASSERT_TRUE(sink.waitForFrames(0, 0.2, std::chrono::seconds(20), turnEvents)) << "the monitor never began";
  const std::size_t mark = sink.heardFrames();
  QTest::mouseClick(panel.listenButton(), Qt::LeftButton);
  EXPECT_TRUE(previewer->isPlaying()) << "the sample plays through the sound server";
  EXPECT_TRUE(panel.previewErrorLabel()->isHidden());
  EXPECT_FALSE(panel.isPreviewing()) << "a computer voice speaks at once, with nothing to fetch";
  EXPECT_TRUE(sink.waitForSound(mark, 0.02, std::chrono::seconds(20), turnEvents))
      << "the speech reaches the sink; loudest heard " << sink.loudest(mark, 0.25);
  previewer->stop();
}

TEST_F(VoiceoverPanelTest, ListenFetchesAServiceVoiceSampleThatTheSoundServerPlays) {
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  testing::SoundServerLock sound;
  testing::SinkMonitor sink;
  ASSERT_TRUE(sink.isListening()) << sink.startError();
  // Long enough that a sample still sounding when the next one is asked for would be heard.
  const std::string& sample = testing::mp3Tone(8);
  ASSERT_FALSE(sample.empty());
  testing::LoopbackHTTPServer server;
  server.script({Reply{200, accountVoicesJSON()}, Reply{200, sample, "audio/mpeg"}});
  const std::string key = "sk_listen_5f0c1d2e3b4a69788796";
  WrittenOutput output;

  AppModel& m = openWith(loopbackVoiceJobs(server.url("/v1")));
  m.voiceover().elevenLabsKey.set(key);
  VoiceoverServices services = VoiceoverServices::make(server.url("/v1"), keyring);
  const std::shared_ptr<VoicePreviewer> previewer = services.servicePreviewer;
  VoiceoverPanel panel(m, std::move(services));
  panel.show();
  // The account's list, not the built-in one it replaces (which has no categories).
  ASSERT_TRUE(pump([&] {
    return m.voiceover().voices->size() == 5 && m.voiceover().voices->front().category == "premade";
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return panel.voiceMenu()->currentLabel() == QStringLiteral("Rowan · AI");
  })) << panel.voiceMenu()->currentLabel().toStdString();
  EXPECT_TRUE(panel.keyPrompt()->isHidden());
  ASSERT_TRUE(sink.waitForFrames(0, 0.2, std::chrono::seconds(20), turnEvents)) << "the monitor never began";

  const std::size_t mark = sink.heardFrames();
  QTest::mouseClick(panel.listenButton(), Qt::LeftButton);
  EXPECT_TRUE(panel.isPreviewing());
  EXPECT_EQ(panel.listenButton()->icon(), QStringLiteral("speaker.wave.2.fill"));
  ASSERT_TRUE(waitForPreview(panel));
  EXPECT_EQ(panel.listenButton()->icon(), QStringLiteral("play.circle"));
  EXPECT_TRUE(panel.previewErrorLabel()->isHidden()) << panel.previewErrorLabel()->text().toStdString();
  EXPECT_EQ(previewer->playingVoiceID(), "60r61Qqf9WmpUt3fhHGT");
  EXPECT_TRUE(sink.waitForSound(mark, 0.03, std::chrono::seconds(20), turnEvents, 440))
      << "the service's sample reaches the sink; loudest heard " << sink.loudest(mark, 0.25);

  // Every other voice chosen from the menu asks for its own sample; each failure shows its text
  // under the menu and plays nothing, and the sample before it stops.
  struct Case {
    const char* label;
    Reply reply;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Josh · AI",
       {401, R"({"detail":{"status":"invalid_api_key","message":"Invalid API key"}})"},
       "That ElevenLabs API key was rejected."},
      {"Bella · AI",
       {429, R"({"detail":{"status":"quota_exceeded","message":"This request exceeds your quota."}})"},
       "Your ElevenLabs character quota is used up."},
      {"Antoni · AI",
       {500, R"({"detail":"upstream failure"})"},
       R"(ElevenLabs returned 500: {"detail":"upstream failure"})"},
      {"Dorothy · AI",
       {200, "<html><body>Sign in to this network</body></html>", "text/html"},
       "Couldn't play the voice sample: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server.script({c.reply});
    ASSERT_TRUE(chooseFromMenu(panel, QString::fromUtf8(c.label)));
    EXPECT_TRUE(panel.isPreviewing()) << "choosing a voice plays its sample";
    ASSERT_TRUE(waitForPreview(panel));
    EXPECT_FALSE(panel.previewErrorLabel()->isHidden());
    EXPECT_TRUE(panel.previewErrorLabel()->text().startsWith(QString::fromStdString(c.text)))
        << panel.previewErrorLabel()->text().toStdString();
    EXPECT_EQ(previewer->playingVoiceID(), std::nullopt);
  }
  EXPECT_FALSE(m.messages().errorMessage.get())
      << "a sample's failure is shown under the menu, not as an alert";
  const std::size_t quiet = sink.heardFrames() + testing::SinkMonitor::kRate * 3 / 2;
  ASSERT_TRUE(sink.waitForFrames(quiet, 1.0, std::chrono::seconds(20), turnEvents));
  EXPECT_LT(sink.loudest(quiet, 0.25), 0.005) << "nothing sounds after the failed samples";

  // What was no audio is not kept: Listen asks again, and this time it plays.
  server.script({Reply{200, testing::mp3Tone(), "audio/mpeg"}});
  QTest::mouseClick(panel.listenButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForPreview(panel));
  EXPECT_TRUE(panel.previewErrorLabel()->isHidden()) << panel.previewErrorLabel()->text().toStdString();
  EXPECT_EQ(previewer->playingVoiceID(), "ThT5KcBeYPX3keUQqHPh");
  previewer->stop();

  const std::string written = output.finish();
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3 + cases.size());
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v1/voices");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/v1/text-to-speech/60r61Qqf9WmpUt3fhHGT");
  EXPECT_NE(requests[1].body.find(VoicePreviewer::sampleText), std::string::npos);
  for (const auto& request : requests) {
    EXPECT_EQ(request.headers.at("xi-api-key"), key);
    EXPECT_EQ(request.target.find(key), std::string::npos) << "the key never travels in the address";
    EXPECT_EQ(request.target.find('?'), std::string::npos);
  }
  EXPECT_EQ(written.find(key), std::string::npos) << "the key is never logged";
  EXPECT_EQ(written.find("xi-api-key"), std::string::npos) << "nor any request header";
}

TEST_F(VoiceoverPanelTest, ScriptRowsEditTheirOwnLineAndTheLinesAfterFollow) {
  // Three lines that already have audio, on the 60 s demo timeline.
  DemoProject p = testing::demoRecording("Script");
  p.metadata.appSpans = {AppFocusSpan{0, 90, "com.example.notes", "Notes"}};
  VoiceoverPlan saved;
  saved.voice = ElevenLabsClient::defaultVoiceSettings();
  for (const char* text : {"First we open the board.", "Then we add a card.", "And that is all."}) {
    VoiceoverSegment line = VoiceoverSegment::line(text);
    line.audioAsset = "voiceover-" + UUID::random().uuidString() + ".caf";
    line.audioDuration = 2;
    line.isDirty = false;
    saved.segments.push_back(line);
  }
  saved.layout(60);
  p.voiceover = saved;
  AppModel& m = makeModel(AppModelFixture::services());
  open(testing::saveRecording(p, root / "Projects"));
  VoiceoverPanel panel(m, services());
  panel.setReplaceQuestion([](QWidget*) { return true; });
  panel.show();
  ASSERT_EQ(panel.rows().size(), 3u);
  const auto& lines = [&]() -> const std::vector<VoiceoverSegment>& { return panel.plan().segments; };
  const auto row = [&](std::size_t i) { return panel.rows()[i]; };

  // Typing marks only its own line for new audio.
  row(1)->textEditor()->setPlainText(QStringLiteral("Then we add two cards."));
  EXPECT_TRUE(lines()[1].isDirty && !lines()[1].audioAsset);
  EXPECT_TRUE(row(1)->generatedMark()->isHidden());
  EXPECT_FALSE(row(0)->generatedMark()->isHidden());
  EXPECT_FALSE(row(2)->generatedMark()->isHidden());

  // Anchoring a line with audio keeps its audio and moves it; anchoring it before the end of the
  // line before leaves it right after that line, and clearing the anchor lets it follow again.
  row(2)->anchorSlider()->setValue(SegmentRow::kAnchorSteps / 2);
  ASSERT_TRUE(lines()[2].anchor);
  EXPECT_DOUBLE_EQ(lines()[2].start, 30);
  EXPECT_EQ(row(2)->startLabel()->text(), QStringLiteral("0:30"));
  EXPECT_TRUE(lines()[2].hasAudio());
  EXPECT_FALSE(row(2)->generatedMark()->isHidden());
  EXPECT_FALSE(row(2)->clearButton()->isHidden());
  const double afterSecond = lines()[1].start + lines()[1].duration() + lines()[1].trailingPause;
  row(2)->anchorSlider()->setValue(0);
  EXPECT_DOUBLE_EQ(lines()[2].start, afterSecond);
  QTest::mouseClick(row(2)->clearButton(), Qt::LeftButton);
  EXPECT_FALSE(lines()[2].anchor);
  EXPECT_TRUE(row(2)->clearButton()->isHidden());
  EXPECT_DOUBLE_EQ(lines()[2].start, afterSecond);

  // Deleting every line leaves "Add line"; a line added to an empty plan starts at 0:00.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(panel.rows().front()->deleteButton(), Qt::LeftButton);
  EXPECT_TRUE(panel.rows().empty());
  EXPECT_FALSE(panel.generateButton()->isEnabled());
  panel.addLine();
  ASSERT_EQ(panel.rows().size(), 1u);
  EXPECT_EQ(panel.rows().front()->startLabel()->text(), QStringLiteral("0:00"));
  // A lone line keeps its own height, its start, text and anchor together at the top of the list.
  QApplication::processEvents();
  EXPECT_EQ(panel.rows().front()->height(), panel.rows().front()->sizeHint().height());

  // "Auto Director" with no product name names the recorded application, and turns ducking on
  // again at 0.75.
  panel.editablePlan().ducksOtherAudio = false;
  panel.editablePlan().duckAmount = 0.2;
  QTest::mouseClick(panel.autoDirectorButton(), Qt::LeftButton);
  ASSERT_GT(lines().size(), 1u);
  EXPECT_NE(lines().front().text.find("Notes"), std::string::npos) << lines().front().text;
  EXPECT_TRUE(panel.plan().ducksOtherAudio);
  EXPECT_DOUBLE_EQ(panel.plan().duckAmount, 0.75);
  EXPECT_EQ(model->document().undoStack->size(), 0u) << "nothing reaches the project before generating";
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
  EXPECT_FALSE(m.document().project->value().voiceover);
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
  m.voiceover().elevenLabsKey.set("sk_test_0123456789");
  VoiceoverPanel panel(m, services());
  panel.show();
  ASSERT_TRUE(pump([&] { return !panel.voiceOptions().empty() && m.voiceover().voices->size() > 0; }));
  const std::string serviceVoice = ElevenLabsClient::builtInVoices().front().voiceID;
  panel.editablePlan().voice.voiceID = serviceVoice;
  panel.editablePlan().segments.resize(1);
  panel.planChanged(true);
  EXPECT_TRUE(panel.keyPrompt()->isHidden());
  EXPECT_FALSE(panel.serviceSliders()->isHidden());
  QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return !panel.isGenerating(); }));
  EXPECT_EQ(m.messages().errorMessage.get(), "That ElevenLabs API key was rejected.");
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(m.document().project->value().voiceover);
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
  EXPECT_EQ(model->document().undoStack->size(), 0u) << "the sheet never edits the project before generating";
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
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_NE(m.messages().errorMessage.get()->find("keyring"), std::string::npos);
  EXPECT_FALSE(panel.keyField()->text().isEmpty()) << "the draft stays after a failure";

  keyring->refuses = false;
  // Return in the field saves, as the button does.
  QTest::keyClick(panel.keyField(), Qt::Key_Return);
  EXPECT_EQ(keyring->stored, "sk_0123456789");
  EXPECT_EQ(m.voiceover().elevenLabsKey.get(), "sk_0123456789");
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
  m.voiceover().elevenLabsKey.set(std::nullopt);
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
  EXPECT_TRUE(m.messages().errorMessage.get());
  EXPECT_TRUE(std::filesystem::is_empty(config));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("sk_0123456789abc"), std::string::npos) << entry.path();
  }
}

// libsecret keeps one connection to the session bus for the whole process, so each case without a
// Secret Service runs this test again in a child process: on a private bus where nothing offers the
// service (and nothing can be started for it), on one that may start the installed keyring daemon
// without a collection to store into, or with no bus at all. The child saves a key from the
// panel through the desktop's own keyring code and walks its configuration, data and home folders
// before and after; this process bounds it in time and looks for the key in every file.
constexpr const char* kNoKeyringCase = "VEXMARA_TEST_NO_KEYRING_CASE";
constexpr const char* kNoKeyringKey = "sk_nokeyring_7d3e9a1b2c4f5061";

TEST_F(VoiceoverPanelTest, SavingAKeyWithoutAUsableKeyringWritesNoFile) {
  if (std::getenv(kNoKeyringCase)) {
    AppModel& m = openWith({});
    VoiceoverPanel panel(m, services(std::shared_ptr<SecretStore>(makeLibsecretStore())));
    panel.show();
    const QString draft = QStringLiteral("  ") + QString::fromUtf8(kNoKeyringKey) + QStringLiteral(" ");
    panel.keyField()->setText(draft);
    ASSERT_TRUE(panel.saveKeyButton()->isEnabled());
    const auto folders = {std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    std::vector<std::map<std::string, std::string>> before;
    for (const char* folder : folders) before.push_back(folderState(folder));
    QTest::mouseClick(panel.saveKeyButton(), Qt::LeftButton);
    QApplication::processEvents();
    main.runPending();
    std::size_t at = 0;
    for (const char* folder : folders)
      EXPECT_EQ(folderState(folder), before[at++]) << "nothing is written under " << folder;
    ASSERT_TRUE(m.messages().errorMessage.get());
    const std::string& said = *m.messages().errorMessage.get();
    EXPECT_TRUE(said.starts_with("Could not reach ElevenLabs: keyring write failed (") && said.ends_with(")"))
        << said;
    EXPECT_EQ(said.find(kNoKeyringKey), std::string::npos);
    EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
    EXPECT_FALSE(panel.keyPrompt()->isHidden()) << "the prompt stays";
    EXPECT_EQ(panel.keyField()->text(), draft) << "a failed save keeps the draft";
    EXPECT_FALSE(VoiceCredentials(*makeLibsecretStore()).load());
    return;
  }
  const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (busDaemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
  enum class Bus { withoutServices, startingServices, none };
  for (const Bus kind : {Bus::withoutServices, Bus::startingServices, Bus::none}) {
    const char* name = kind == Bus::withoutServices    ? "without-services"
                       : kind == Bus::startingServices ? "starting-services"
                                                       : "no-bus";
    SCOPED_TRACE(name);
    const auto home = root / name;
    const auto config = home / "config";
    const auto data = home / "data";
    const auto runtime = home / "runtime";
    for (const auto& folder : {home / "home", config, data, home / "cache", runtime})
      std::filesystem::create_directories(folder);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No X display either: without a bus address, the bus library would launch a bus for it.
    for (const char* variable :
         {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "VEXMARA_TEST_KEYRING"})
      environment.remove(QString::fromUtf8(variable));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString((home / "home").string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((home / "cache").string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    QProcess bus;
    if (kind != Bus::none) {
      QStringList arguments = {QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
      if (kind == Bus::withoutServices) {
        // The session configuration less its service folders: nothing is started on demand.
        const auto conf = home / "bus.conf";
        std::ofstream(conf)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        arguments << QStringLiteral("--config-file=") + QString::fromStdString(conf.string());
      } else {
        // The desktop's own session configuration: the installed keyring daemon may be started on
        // demand, with no "login" collection to store into. It runs in the private folders, and
        // leaves with the bus.
        arguments << QStringLiteral("--session");
      }
      bus.setProcessEnvironment(environment);
      bus.start(busDaemon, arguments);
      ASSERT_TRUE(bus.waitForStarted(10'000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10'000))
          << "the private bus gave no address";
      environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         QString::fromUtf8(bus.readLine()).trimmed());
    }
    environment.insert(QString::fromUtf8(kNoKeyringCase), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=VoiceoverPanelTest.SavingAKeyWithoutAUsableKeyringWritesNoFile")});
    ASSERT_TRUE(child.waitForStarted(10'000));
    // A keyring that would have to be started, or a prompt nobody answers, must not stall the save.
    const bool ended = child.waitForFinished(120'000);
    if (!ended) {
      child.kill();
      child.waitForFinished(10'000);
    }
    const std::string told = child.readAll().toStdString();
    EXPECT_TRUE(ended) << "saving the key did not return\n" << told;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << told;
    EXPECT_EQ(child.exitCode(), 0) << told;
    EXPECT_NE(told.find("[  PASSED  ] 1 test"), std::string::npos) << told;
    EXPECT_FALSE(anyFileHolds(home, kNoKeyringKey));
    if (kind != Bus::none) {
      bus.kill();
      bus.waitForFinished(10'000);
    }
  }
}

}  // namespace vx::voiceover_panel_tests
