// The scan, transcription, export and voiceover jobs on fakes of their services.
#include <gtest/gtest.h>

#include <atomic>

#include "AppModelFixtures.h"
#include "JobFakes.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/TranscriptionJob.h"
#include "appmodel/VoiceoverJob.h"
#include "core/Project/ExportPreset.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx {
namespace {

using testing::Gate;
using testing::JobsFixture;

RedactionTrack coverTrack(bool automatic, const std::string& label) {
  return RedactionTrack(UUID::random(), SensitiveKind::email, label,
                        std::string(64 - label.size(), 'a') + label, "recording.mov", 1, 2, {},
                        RedactionStyle::mask, true, automatic);
}

// --- Sensitive-information scan ---

class AppModelScan : public JobsFixture {
 protected:
  std::optional<SensitiveScanOptions> options;
  std::vector<std::uint8_t> key;
  std::atomic<int> scans{0};
  std::optional<JobFailure> failure;

  JobServices scanner(Gate* held = nullptr) {
    Gate* waitAt = held ? held : &gate;
    JobServices jobs;
    jobs.fingerprintKey = [](const FingerprintKey::KeyringTalk&) {
      return std::expected<std::vector<std::uint8_t>, JobFailure>(std::vector<std::uint8_t>(32, 7));
    };
    jobs.scan = [this, waitAt](const DemoProject&, const ProjectPackage&,
                               std::span<const std::uint8_t> fingerprintKey,
                               const SensitiveScanOptions& given, const FractionHandler& progress,
                               std::stop_token stop) -> std::expected<SensitiveScan, JobFailure> {
      ++scans;
      options = given;
      key.assign(fingerprintKey.begin(), fingerprintKey.end());
      progress(0.5);
      if (!waitAt->pass(stop)) return std::unexpected(JobFailure::cancelled());
      if (failure) return std::unexpected(*failure);
      return SensitiveScan{{coverTrack(true, "found")}, RedactionScanInfo{}};
    };
    return jobs;
  }

  DemoProject scannedBefore() {
    DemoProject p = smallProject("Secrets");
    p.redactions = {coverTrack(true, "old automatic"), coverTrack(false, "hand-made")};
    return p;
  }
};

TEST_F(AppModelScan, MergesTheCoversWithTheFixedOptionsAsOneUndoStep) {
  AppModel& m = makeJobModel(scanner());
  openDocument(scannedBefore());
  const DemoProject before = *m.document().project.get();
  m.sensitiveScan().scanForSensitiveInfo();
  EXPECT_EQ(m.sensitiveScan().redactionProgress.get(), 0.0);
  ASSERT_TRUE(entered(gate));
  ASSERT_TRUE(until([&] { return m.sensitiveScan().redactionProgress.get() == 0.5; }));
  m.sensitiveScan().scanForSensitiveInfo();
  gate.open();
  ASSERT_TRUE(until([&] { return !m.sensitiveScan().redactionTask.get(); }));

  EXPECT_EQ(scans.load(), 1);
  EXPECT_EQ(options, (SensitiveScanOptions{4.0, 10.0, 0.006f, 0.5, 4, 4.0}));
  EXPECT_EQ(key, std::vector<std::uint8_t>(32, 7));
  EXPECT_FALSE(m.sensitiveScan().redactionProgress.get());
  std::vector<std::string> labels;
  for (const RedactionTrack& t : m.document().project->value().redactions) labels.push_back(t.label);
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"found", "hand-made"}));
  EXPECT_TRUE(m.document().project->value().redactionScan);
  ASSERT_EQ(m.document().undoStack->size(), 1u);
  m.document().undo();
  EXPECT_EQ(*m.document().project.get(), before);
}

TEST_F(AppModelScan, ACancelledScanChangesAndReportsNothing) {
  AppModel& m = makeJobModel(scanner());
  openDocument(scannedBefore());
  const DemoProject before = *m.document().project.get();
  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(entered(gate));
  m.sensitiveScan().redactionTask.get()->cancel();
  ASSERT_TRUE(until([&] { return !m.sensitiveScan().redactionTask.get(); }));
  EXPECT_FALSE(m.sensitiveScan().redactionProgress.get());
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_EQ(*m.document().project.get(), before);
  EXPECT_TRUE(m.document().undoStack->empty());
}

TEST_F(AppModelScan, AFailureIsReportedAndAProjectSwitchDropsTheResult) {
  failure = JobFailure("The text recogniser could not start.");
  AppModel& m = makeJobModel(scanner());
  openDocument(scannedBefore());
  gate.open();
  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(until([&] { return !m.sensitiveScan().redactionTask.get(); }));
  EXPECT_EQ(m.messages().errorMessage.get(),
            "Couldn't scan the recording: The text recogniser could not start.");
  EXPECT_EQ(m.document().project->value().redactions.size(), 2u);

  failure.reset();
  AppModel& n = makeJobModel(scanner(&laterGate));
  openDocument(scannedBefore());
  n.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(entered(laterGate));
  openDocument(smallProject("Other"));
  const DemoProject other = *n.document().project.get();
  laterGate.open();
  ASSERT_TRUE(until([&] { return !n.sensitiveScan().redactionTask.get(); }));
  EXPECT_EQ(*n.document().project.get(), other);
  EXPECT_FALSE(n.messages().errorMessage.get());
}

TEST_F(AppModelScan, TheKeyringsReasonIsHeardBeforeTheKeyIsStoredAndARefusalLeavesANote) {
  JobServices jobs = scanner();
  const std::filesystem::path file = "/home/someone/.config/Vexmara/fingerprint.key";
  jobs.fingerprintKey = [file](const FingerprintKey::KeyringTalk& talk) {
    talk.beforeStoring();
    talk.keptInFile(file);
    return std::expected<std::vector<std::uint8_t>, JobFailure>(std::vector<std::uint8_t>(32, 7));
  };
  AppModel& m = makeJobModel(std::move(jobs));
  openDocument(scannedBefore());
  gate.open();
  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(until(
      [&] { return m.messages().notice.get() == std::optional<Notice>(SensitiveScanJob::keyringReason()); }));
  EXPECT_EQ(scans, 0) << "the key waits for the reason's answer";
  EXPECT_TRUE(m.sensitiveScan().redactionTask.get());
  m.messages().notice.set(std::nullopt);  // OK
  ASSERT_TRUE(until([&] { return !m.sensitiveScan().redactionTask.get(); }));
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(m.messages().notice.get(), std::optional<Notice>(SensitiveScanJob::keyInFile(file)));
  EXPECT_NE(SensitiveScanJob::keyInFile(file).message.find(file.string()), std::string::npos);
  EXPECT_FALSE(m.messages().errorMessage.get());
}

// --- Transcription ---

class AppModelTranscription : public JobsFixture {
 protected:
  std::optional<std::string> locale;
  std::optional<Transcript> result;
  std::optional<JobFailure> failure;

  JobServices transcriber() {
    JobServices jobs;
    jobs.transcribe = [this](const std::filesystem::path&, std::span<const float>, const std::string& given,
                             bool, const FractionHandler& progress,
                             std::stop_token stop) -> std::expected<Transcript, JobFailure> {
      locale = given;
      progress(0.4);
      if (!gate.pass(stop)) return std::unexpected(JobFailure::cancelled());
      if (failure) return std::unexpected(*failure);
      return result.value_or(Transcript{});
    };
    return jobs;
  }
  static DemoProject withMicrophone(const std::string& name = "Talk") {
    DemoProject p = smallProject(name);
    p.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::microphone,
                                       {AudioClip(UUID::random(), "microphone.m4a", 0, 0, 10, 1, 0, 0, 1)}));
    return p;
  }
  static Transcript words(const std::string& text) {
    return Transcript({TranscriptWord(UUID::random(), text, 1, 1.5, 0.9f)}, {}, "en_US", {}, {});
  }
};

TEST_F(AppModelTranscription, ReplacesTheTranscriptWholeAsOneUndoStepInTheUsersLocale) {
  testing::ScopedEnvironmentVariable all("LC_ALL", std::nullopt);
  testing::ScopedEnvironmentVariable messages("LC_MESSAGES", "de_DE.UTF-8");
  result = words("new");
  AppModel& m = makeJobModel(transcriber());
  DemoProject p = withMicrophone();
  p.transcript = words("edited by hand");
  openDocument(p);
  m.transcription().transcribe();
  ASSERT_TRUE(entered(gate));
  ASSERT_TRUE(until([&] { return m.transcription().transcriptionProgress.get() == 0.4; }));
  m.transcription().transcribe();
  gate.open();
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));

  EXPECT_EQ(gate.entered(), 1);
  EXPECT_EQ(locale, "de_DE");
  EXPECT_FALSE(m.transcription().transcriptionProgress.get());
  ASSERT_TRUE(m.document().project->value().transcript);
  EXPECT_EQ(m.document().project->value().transcript->words.front().text, "new");
  m.document().undo();
  EXPECT_EQ(m.document().project->value().transcript->words.front().text, "edited by hand");
}

TEST_F(AppModelTranscription, SilenceFailuresAndMissingMicrophonesChangeNothing) {
  AppModel& m = makeJobModel(transcriber());
  openDocument(smallProject("No microphone"));
  m.transcription().transcribe();
  EXPECT_FALSE(m.transcription().transcriptionProgress.get());
  EXPECT_FALSE(m.transcription().transcriptionTask.get());

  gate.open();
  openDocument(withMicrophone());
  m.transcription().transcribe();
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));
  EXPECT_FALSE(m.messages().errorMessage.get()) << "no speech is no error";
  EXPECT_EQ(
      m.messages().notice.get(),
      (Notice{"No speech was found", "The microphone recording has no words to turn into a transcript."}));
  EXPECT_FALSE(m.document().project->value().transcript);

  failure = JobFailure("Speech recognition is not available for de_DE.");
  m.transcription().transcribe();
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));
  EXPECT_EQ(m.messages().errorMessage.get(), "Speech recognition is not available for de_DE.");
  EXPECT_TRUE(m.document().undoStack->empty());
}

TEST_F(AppModelTranscription, TheCallerHearsOnceHowItEndedInTheLocaleItAskedFor) {
  using Outcome = std::expected<std::size_t, std::string>;
  std::vector<Outcome> heard;
  const auto listen = [&](Outcome o) { heard.push_back(std::move(o)); };
  AppModel& m = makeJobModel(transcriber());
  openDocument(smallProject("No microphone"));
  m.transcription().transcribe("fr_FR", listen);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.back(), Outcome(std::unexpected(std::string()))) << "nothing to transcribe";

  gate.open();
  openDocument(withMicrophone());
  m.transcription().transcribe("fr_FR", listen);
  ASSERT_TRUE(until([&] { return heard.size() == 2; }));
  EXPECT_EQ(locale, "fr_FR");
  EXPECT_EQ(heard.back(), Outcome(0)) << "no speech";

  result = words("two");
  m.transcription().transcribe(std::nullopt, listen);
  ASSERT_TRUE(until([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard.back(), Outcome(1));

  failure = JobFailure("Speech recognition is not available for de_DE.");
  m.transcription().transcribe(std::nullopt, listen);
  ASSERT_TRUE(until([&] { return heard.size() == 4; }));
  EXPECT_EQ(heard.back(),
            Outcome(std::unexpected(std::string("Speech recognition is not available for de_DE."))));
}

TEST_F(AppModelTranscription, AProjectSwitchedDuringTheJobGetsNoTranscriptAndNoMessage) {
  result = words("late");
  AppModel& m = makeJobModel(transcriber());
  openDocument(withMicrophone("First"));
  m.transcription().transcribe();
  ASSERT_TRUE(entered(gate));
  openDocument(withMicrophone("Second"));
  gate.open();
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));
  EXPECT_FALSE(m.document().project->value().transcript);
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.transcription().transcriptionProgress.get());
}

TEST_F(AppModelTranscription, AProjectClosedDuringTheJobStaysClosedAndHearsNothing) {
  result = words("late");
  AppModel& m = makeJobModel(transcriber());
  openDocument(withMicrophone("Closed"));
  m.transcription().transcribe();
  ASSERT_TRUE(entered(gate));
  m.projectFiles().discardProject();
  gate.open();
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));
  EXPECT_FALSE(m.document().project.get());
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_FALSE(m.messages().errorMessage.get());
}

TEST_F(AppModelTranscription, SubtitlesThatCannotBeWrittenSayWhy) {
  AppModel& m = makeJobModel({});
  DemoProject p = smallProject("Captions");
  p.captions.cues = std::vector<CaptionCue>{};
  openDocument(p);
  m.exporting().exportSubtitles(root / "missing folder" / "captions.srt");
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.messages().errorMessage.get()->empty());

  const std::filesystem::path empty = root / "empty.srt";
  m.exporting().exportSubtitles(empty);
  ASSERT_TRUE(std::filesystem::exists(empty));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u) << "no cues, an empty file";
  EXPECT_FALSE(m.document().isDirty.get());
}

// --- Export ---

class AppModelExport : public JobsFixture {
 protected:
  std::optional<ExportSettings> used;
  std::atomic<int> exports{0};
  std::optional<JobFailure> failure;
  static constexpr int kReports = 20'000;

  // An exporter that reports every frame of a long export as fast as it can, then waits at the gate.
  JobServices exporter() {
    JobServices jobs;
    jobs.exportMovie = [this](const DemoProject& project, const ProjectPackage&,
                              const std::filesystem::path& to,
                              const std::function<void(const ExportProgress&)>& progress,
                              std::stop_token stop) -> std::expected<std::filesystem::path, JobFailure> {
      ++exports;
      used = project.export_;
      for (int i = 1; i <= kReports; ++i) progress(ExportProgress{i, kReports, "Rendering"});
      if (!gate.pass(stop)) return std::unexpected(JobFailure::cancelled());
      if (failure) return std::unexpected(*failure);
      return to;
    };
    return jobs;
  }
};

TEST_F(AppModelExport, WritesWithTheGivenSettingsRefusesASecondAndNeverFloodsTheMainQueue) {
  AppModel& m = makeJobModel(exporter());
  openDocument(smallProject("Export"));
  const DemoProject before = *m.document().project.get();
  m.exporting().exportedURL.set(root / "earlier.mp4");
  ExportSettings settings;
  settings.fps = 24;
  settings.size = Size2{640, 360};
  bool done = false;
  bool secondDone = false;
  m.exporting().export_(settings, root / "out.mp4", [&] { done = true; });
  EXPECT_TRUE(m.exporting().isExporting.get());
  EXPECT_FALSE(m.exporting().exportedURL.get());
  ASSERT_TRUE(gate.waitEntered());
  // Every report has been made; at most one delivery waits for the main thread.
  EXPECT_LE(main.pendingCount(), 1u);
  main.runPending();
  ASSERT_TRUE(m.exporting().exportProgress.get());
  EXPECT_EQ(m.exporting().exportProgress.get()->framesWritten, kReports) << "the latest value wins";

  m.exporting().export_(settings, root / "second.mp4", [&] { secondDone = true; });
  EXPECT_TRUE(secondDone) << "refused at once";
  gate.open();
  ASSERT_TRUE(until([&] { return done; }));

  EXPECT_EQ(exports.load(), 1);
  EXPECT_EQ(used, settings);
  EXPECT_EQ(m.exporting().exportedURL.get(), root / "out.mp4");
  EXPECT_FALSE(m.exporting().exportProgress.get());
  EXPECT_FALSE(m.exporting().isExporting.get());
  EXPECT_EQ(*m.document().project.get(), before) << "the project keeps its own settings";
  EXPECT_FALSE(m.document().isDirty.get());
}

TEST_F(AppModelExport, AFailureLeavesNoURLAndTheExportersText) {
  failure = JobFailure("The recording has no video track.");
  AppModel& m = makeJobModel(exporter());
  bool done = false;
  m.exporting().export_(ExportSettings{}, root / "none.mp4", [&] { done = true; });
  EXPECT_TRUE(done) << "without a project it returns at once";
  EXPECT_FALSE(m.exporting().isExporting.get());

  openDocument(smallProject("Broken"));
  gate.open();
  done = false;
  m.exporting().export_(ExportSettings{}, root / "out.mp4", [&] { done = true; });
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(m.messages().errorMessage.get(), "The recording has no video track.");
  EXPECT_FALSE(m.exporting().exportedURL.get());
  EXPECT_FALSE(m.exporting().exportProgress.get());
  EXPECT_FALSE(m.exporting().isExporting.get());
}

// A stop is no failure: nothing is written or said but that the export was cancelled, and what it
// ran with is gone with it. What an export left belongs to its project: another one opens clean.
TEST_F(AppModelExport, AStoppedExportSaysSoAndAnotherProjectOpensWithoutTheLastExport) {
  AppModel& m = makeJobModel(exporter());
  openDocument(smallProject("Stopped"));
  ExportSettings settings(ExportPreset::proRes(), false);
  bool done = false;
  m.exporting().export_(settings, root / "stopped.mov", [&] { done = true; });
  ASSERT_TRUE(m.exporting().exportTask.get());
  EXPECT_EQ(m.exporting().exportSettings.get(), settings);
  ASSERT_TRUE(gate.waitEntered());
  m.exporting().cancelExport();
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_TRUE(m.exporting().exportCancelled.get());
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.exporting().exportedURL.get());
  EXPECT_FALSE(m.exporting().exportSettings.get());
  EXPECT_FALSE(m.exporting().exportTask.get());
  EXPECT_FALSE(m.exporting().isExporting.get());

  gate.open();
  done = false;
  m.exporting().export_(settings, root / "written.mov", [&] { done = true; });
  EXPECT_FALSE(m.exporting().exportCancelled.get()) << "a new export starts clean";
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(m.exporting().exportedURL.get(), root / "written.mov");
  EXPECT_EQ(m.exporting().exportSettings.get(), settings) << "the settings that wrote the file stay with it";
  openDocument(smallProject("Another"));
  EXPECT_FALSE(m.exporting().exportedURL.get());
  EXPECT_FALSE(m.exporting().exportSettings.get());
}

// --- Voices and voiceover ---

class AppModelVoiceover : public JobsFixture {
 protected:
  std::atomic<int> requests{0};
  std::expected<std::vector<ElevenVoice>, JobFailure> account = std::vector<ElevenVoice>{};
  std::atomic<int> generations{0};

  JobServices speech() {
    JobServices jobs;
    jobs.accountVoices = [this](const std::string&, std::stop_token) {
      ++requests;
      return account;
    };
    jobs.speakVoiceover = [this](const std::string&, const ProjectPackage&, const VoiceoverPlan& plan,
                                 std::optional<double>, const VoiceoverStudio::ProgressHandler& progress,
                                 std::stop_token stop) -> std::expected<VoiceoverPlan, JobFailure> {
      ++generations;
      progress(VoiceoverStudio::Progress{0, 1, plan.segments.empty() ? "" : plan.segments.front().text});
      if (!gate.pass(stop)) return std::unexpected(JobFailure::cancelled());
      VoiceoverPlan spoken = plan;
      for (VoiceoverSegment& s : spoken.segments) {
        s.audioAsset = "voiceover-line.caf";
        s.audioDuration = 1.0;
      }
      return spoken;
    };
    return jobs;
  }
  static VoiceoverPlan plan(const std::string& voiceID) {
    VoiceoverPlan p;
    p.voice = ElevenLabsClient::defaultVoiceSettings();
    p.voice.voiceID = voiceID;
    VoiceoverSegment line;
    line.id = UUID::random();
    line.text = "Here is the dashboard.";
    line.start = 1;
    p.segments.push_back(line);
    return p;
  }
  static ElevenVoice voice(const std::string& id) {
    ElevenVoice v;
    v.voiceID = id;
    v.name = id;
    return v;
  }
};

TEST_F(AppModelVoiceover, TheAccountsVoicesReplaceTheBuiltInOnesUntilAFailure) {
  AppModel& m = makeJobModel(speech());
  bool done = false;
  m.voiceover().loadVoices([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(requests.load(), 0) << "no key, no request";

  m.voiceover().elevenLabsKey.set("key");
  const auto builtIn = ElevenLabsClient::builtInVoices();
  const auto load = [&] {
    bool loaded = false;
    m.voiceover().loadVoices([&] { loaded = true; });
    return until([&] { return loaded; });
  };
  ASSERT_TRUE(load());
  EXPECT_EQ(m.voiceover().voices.get(), builtIn) << "an account without voices leaves the list";
  account = std::vector<ElevenVoice>{voice("mine")};
  ASSERT_TRUE(load());
  EXPECT_EQ(m.voiceover().voices.get(), std::vector<ElevenVoice>{voice("mine")});
  account = std::unexpected(JobFailure("Your ElevenLabs API key was rejected."));
  ASSERT_TRUE(load());
  EXPECT_EQ(m.voiceover().voices.get(), builtIn);
  EXPECT_FALSE(m.messages().errorMessage.get());
}

TEST_F(AppModelVoiceover, TheListingTellsItsCallerHowItEnded) {
  AppModel& m = makeJobModel(speech());
  std::optional<VoiceListing> ending;
  const auto load = [&] {
    ending.reset();
    m.voiceover().loadVoices([&](VoiceListing e) { ending = e; });
    return until([&] { return ending.has_value(); });
  };
  ASSERT_TRUE(load());
  EXPECT_EQ(ending, VoiceListing::noKey);

  m.voiceover().elevenLabsKey.set("key");
  const struct {
    std::expected<std::vector<ElevenVoice>, JobFailure> answer;
    VoiceListing ending;
  } cases[] = {
      {std::vector<ElevenVoice>{voice("mine")}, VoiceListing::listed},
      {std::vector<ElevenVoice>{}, VoiceListing::noVoices},
      {std::unexpected(JobFailure::refused("Your ElevenLabs API key was rejected.")),
       VoiceListing::keyRejected},
      {std::unexpected(JobFailure("Could not reach ElevenLabs: timeout")), VoiceListing::failed},
  };
  for (const auto& c : cases) {
    account = c.answer;
    ASSERT_TRUE(load());
    EXPECT_EQ(ending, c.ending);
  }
  EXPECT_EQ(m.voiceover().voices.get(), ElevenLabsClient::builtInVoices())
      << "a refused key falls back as any failure";
}

TEST_F(AppModelVoiceover, AServiceVoiceNeedsAKeyASystemVoiceDoesNot) {
  AppModel& m = makeJobModel(speech());
  openDocument(smallProject("Narrated"));
  std::optional<VoiceoverOutcome> done;
  m.voiceover().generateVoiceover(plan("60r61Qqf9WmpUt3fhHGT"), false, [&](VoiceoverOutcome o) { done = o; });
  EXPECT_EQ(done, VoiceoverOutcome::failed);
  EXPECT_EQ(m.messages().errorMessage.get(),
            "Add your ElevenLabs API key in Settings to generate voiceover.");
  EXPECT_FALSE(m.voiceover().voiceoverProgress.get());
  EXPECT_EQ(generations.load(), 0);

  m.messages().errorMessage.set(std::nullopt);
  done.reset();
  std::optional<VoiceoverOutcome> secondDone;
  m.voiceover().generateVoiceover(plan("system:gmw/en-US"), true, [&](VoiceoverOutcome o) { done = o; });
  ASSERT_TRUE(entered(gate));
  ASSERT_TRUE(until([&] { return m.voiceover().voiceoverProgress.get().has_value(); }));
  EXPECT_EQ(m.voiceover().voiceoverProgress.get()->currentText, "Here is the dashboard.");
  m.voiceover().generateVoiceover(plan("system:gmw/en-US"), true,
                                  [&](VoiceoverOutcome o) { secondDone = o; });
  EXPECT_EQ(secondDone, VoiceoverOutcome::dropped) << "a second generation is refused while one runs";
  gate.open();
  ASSERT_TRUE(until([&] { return done.has_value(); }));
  EXPECT_EQ(done, VoiceoverOutcome::applied);

  EXPECT_EQ(generations.load(), 1);
  EXPECT_FALSE(m.voiceover().voiceoverProgress.get());
  EXPECT_FALSE(m.messages().errorMessage.get());
  ASSERT_TRUE(m.document().project->value().voiceover);
  EXPECT_EQ(m.document().project->value().voiceover->segments.front().audioAsset, "voiceover-line.caf");
  EXPECT_FALSE(m.document().project->value().captions.cues.empty());
  ASSERT_EQ(m.document().undoStack->size(), 1u);
  m.document().undo();
  EXPECT_FALSE(m.document().project->value().voiceover);
  EXPECT_TRUE(m.document().project->value().captions.cues.empty());
}

TEST_F(AppModelVoiceover, AProjectSwitchedDuringGenerationKeepsItsVoiceover) {
  AppModel& m = makeJobModel(speech());
  openDocument(smallProject("First"));
  std::optional<VoiceoverOutcome> done;
  m.voiceover().generateVoiceover(plan("system:gmw/en-US"), false, [&](VoiceoverOutcome o) { done = o; });
  ASSERT_TRUE(entered(gate));
  openDocument(smallProject("Second"));
  gate.open();
  ASSERT_TRUE(until([&] { return done.has_value(); }));
  EXPECT_EQ(done, VoiceoverOutcome::dropped);
  EXPECT_FALSE(m.document().project->value().voiceover);
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.voiceover().voiceoverProgress.get());
}

}  // namespace
}  // namespace vx
