#include <gtest/gtest.h>

#include <atomic>

#include "JobFakes.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/CameraDirector/BeatLabeling.h"

namespace vx {
namespace {

using testing::Gate;
using testing::JobsFixture;

// A labeller that answers with no labels, or fails; counted.
class FakeLabeler final : public BeatLabeling {
 public:
  explicit FakeLabeler(bool fails) : fails_(fails) {}
  std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat>, double,
                                                                  std::stop_token) override {
    ++calls;
    if (fails_) return std::unexpected(BeatLabelingError::failed);
    return std::vector<BeatLabel>{};
  }
  std::atomic<int> calls{0};

 private:
  bool fails_;
};

class AppModelCameraDirection : public JobsFixture {
 protected:
  std::vector<std::string> stages;
  Subscription stageWatch;
  std::atomic<int> analyses{0};
  std::shared_ptr<FakeLabeler> labeler = std::make_shared<FakeLabeler>(false);

  // Analyses that each report 0.25 and then wait at the gate (the transcript stage) or go on.
  JobServices analysers(bool fail = false) {
    JobServices jobs;
    jobs.transcribe = [this, fail](const std::filesystem::path&, std::span<const float>, const std::string&,
                                   bool, const FractionHandler& progress,
                                   std::stop_token stop) -> std::expected<Transcript, JobFailure> {
      ++analyses;
      progress(0.25);
      if (!gate.pass(stop)) return std::unexpected(JobFailure::cancelled());
      if (fail) return std::unexpected(JobFailure("Speech recognition failed."));
      return spokenTranscript();
    };
    jobs.faces = [this, fail](const std::filesystem::path&, double, const FractionHandler& progress,
                              std::stop_token) -> std::expected<std::vector<FaceSample>, JobFailure> {
      ++analyses;
      progress(0.25);
      if (fail) return std::unexpected(JobFailure("The camera recording could not be read."));
      return facesWithYaw();
    };
    jobs.sceneChanges = [this, fail](const std::filesystem::path&, double, const FractionHandler& progress,
                                     std::stop_token) -> std::expected<std::vector<double>, JobFailure> {
      ++analyses;
      progress(0.25);
      if (fail) return std::unexpected(JobFailure("The screen recording could not be read."));
      return std::vector<double>{};
    };
    jobs.beatLabeler = [this] { return BeatLabelerOffer{labeler, std::nullopt}; };
    return jobs;
  }

  AppModel& makeDirector(JobServices jobs) {
    AppModel& m = makeJobModel(std::move(jobs));
    stageWatch =
        m.cameraDirector().cameraDirectorStage.subscribe([this](const std::optional<std::string>& stage) {
          if (stage) stages.push_back(*stage);
        });
    return m;
  }

  // Words over the whole ten seconds.
  static Transcript spokenTranscript() {
    std::vector<TranscriptWord> words;
    for (int i = 0; i < 24; ++i) words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.35, 0.9f);
    return Transcript(std::move(words), {}, "en_US", std::chrono::system_clock::now(), {});
  }
  static std::vector<FaceSample> facesWithYaw() {
    std::vector<FaceSample> faces;
    for (int i = 0; i < 50; ++i)
      faces.push_back(FaceSample{i * 0.2, NormalizedRect{0.4, 0.3, 0.2, 0.3}, 0.0, std::nullopt});
    return faces;
  }
  // A camera project with a microphone track and nothing analysed yet.
  static DemoProject unanalysed(const std::string& name = "Talk") {
    DemoProject p = cameraProject(name);
    p.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::microphone,
                                       {AudioClip(UUID::random(), "microphone.m4a", 0, 0, 10, 1, 0, 0, 1)}));
    return p;
  }
  // A camera project whose analyses are all stored: the job goes straight to the labels.
  static DemoProject analysed(bool speech, const std::string& name = "Analysed") {
    DemoProject p = cameraProject(name);
    if (speech) p.transcript = spokenTranscript();
    p.cameraFaces = facesWithYaw();
    p.screenSceneChanges = std::vector<double>{};
    return p;
  }
  bool finished() {
    return until([&] { return !model->cameraDirector().cameraDirectorTask.get(); });
  }
};

TEST_F(AppModelCameraDirection, WithoutACameraTrackItSaysSoAndStartsNothing) {
  AppModel& m = makeDirector(analysers());
  openDocument(smallProject("Screen only"));
  m.cameraDirector().directCamera();
  EXPECT_EQ(m.messages().errorMessage.get(), "This recording has no camera track to direct.");
  EXPECT_FALSE(m.cameraDirector().cameraDirectorStage.get());
  EXPECT_FALSE(m.cameraDirector().cameraDirectorTask.get());
}

TEST_F(AppModelCameraDirection, RunsTheMissingAnalysesInStagesAndAppliesThemAsOneEdit) {
  AppModel& m = makeDirector(analysers());
  openDocument(unanalysed());
  m.cameraDirector().directCamera();
  ASSERT_TRUE(entered(gate));
  ASSERT_TRUE(until([&] { return m.cameraDirector().cameraDirectorProgress.get() == 0.25; }));
  m.cameraDirector().directCamera();  // a second request while it runs does nothing
  gate.open();
  ASSERT_TRUE(finished());

  EXPECT_EQ(stages,
            (std::vector<std::string>{"Getting ready…", "Listening to what you say…", "Reading faces…",
                                      "Watching for screen changes…", "Understanding the story…"}));
  EXPECT_EQ(analyses.load(), 3);
  EXPECT_EQ(labeler->calls.load(), 1);
  EXPECT_FALSE(m.cameraDirector().cameraDirectorStage.get());
  EXPECT_FALSE(m.cameraDirector().cameraDirectorProgress.get());
  const DemoProject& p = *m.document().project.get();
  ASSERT_TRUE(p.transcript);
  EXPECT_EQ(p.transcript->words.size(), 24u);
  EXPECT_EQ(p.cameraFaces.get(), facesWithYaw());
  EXPECT_EQ(p.screenSceneChanges, std::vector<double>{}) << "an empty list is kept, so the next run skips it";
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  ASSERT_TRUE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_TRUE(m.cameraDirector().lastCameraDirection.get()->usedOnDeviceAI);
  EXPECT_TRUE(m.cameraDirector().lastCameraDirection.get()->notes.empty());
  EXPECT_TRUE(m.cameraDirector().lastCameraDirection.get()->report.hasSpeech);

  // Again: every analysis is stored, so only the labels and the director run.
  stages.clear();
  m.cameraDirector().directCamera();
  ASSERT_TRUE(finished());
  EXPECT_EQ(analyses.load(), 3);
  EXPECT_EQ(stages, (std::vector<std::string>{"Getting ready…", "Understanding the story…"}));
}

TEST_F(AppModelCameraDirection, ACancelledJobChangesAndReportsNothing) {
  AppModel& m = makeDirector(analysers());
  openDocument(unanalysed());
  const DemoProject before = *m.document().project.get();
  m.cameraDirector().directCamera();
  ASSERT_TRUE(entered(gate));
  m.cameraDirector().cameraDirectorTask.get()->cancel();
  ASSERT_TRUE(finished());

  EXPECT_EQ(analyses.load(), 1) << "no stage starts after the cancel";
  EXPECT_EQ(*m.document().project.get(), before);
  EXPECT_TRUE(m.document().undoStack->empty());
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_FALSE(m.messages().notice.get());
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.cameraDirector().cameraDirectorStage.get());
  EXPECT_FALSE(m.cameraDirector().cameraDirectorProgress.get());
}

TEST_F(AppModelCameraDirection, ARecordingWithoutSpeechKeepsTheCameraAndSaysWhy) {
  AppModel& m = makeDirector(analysers());
  openDocument(analysed(false));
  m.cameraDirector().directCamera();
  ASSERT_TRUE(finished());

  EXPECT_EQ(stages, std::vector<std::string>{"Getting ready…"});
  EXPECT_EQ(labeler->calls.load(), 0) << "no labels are asked for beats without speech";
  ASSERT_TRUE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get()->report.hasSpeech);
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get()->usedOnDeviceAI);
  ASSERT_TRUE(m.messages().notice.get());
  EXPECT_EQ(m.messages().notice.get()->title, "No speech found");
  EXPECT_EQ(
      m.messages().notice.get()->message,
      "The AI director picks shots from what you say: your face for the hook and the ask, the product while "
      "you demo. This recording has no speech, so it kept your camera on screen throughout.\n\nRecord with "
      "your microphone on and talk through the demo to get a directed camera.");
}

TEST_F(AppModelCameraDirection, WithoutTheOnDeviceModelTheRulesAloneDecide) {
  JobServices jobs = analysers();
  jobs.beatLabeler = nullptr;  // the system's own: no model runtime in this build
  AppModel& m = makeDirector(std::move(jobs));
  openDocument(analysed(true));
  m.cameraDirector().directCamera();
  ASSERT_TRUE(finished());

  ASSERT_TRUE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get()->usedOnDeviceAI);
  EXPECT_EQ(m.cameraDirector().lastCameraDirection.get()->notes,
            std::vector<std::string>{"rules only: the on-device model isn't available"});
  EXPECT_TRUE(m.cameraDirector().lastCameraDirection.get()->report.hasSpeech);
  EXPECT_EQ(stages, std::vector<std::string>{"Getting ready…"});
}

TEST_F(AppModelCameraDirection, FailingAnalysesAndModelBecomeNotesAndTheDirectorStillRuns) {
  labeler = std::make_shared<FakeLabeler>(true);
  AppModel& m = makeDirector(analysers(true));
  DemoProject p = unanalysed();
  // Loud throughout: speech by the levels, without a transcript.
  p.metadata.micLevels = std::vector<float>(100, 1.0f);
  p.cameraFaces =
      std::vector<FaceSample>{FaceSample{1, NormalizedRect{0.4, 0.3, 0.2, 0.3}, std::nullopt, std::nullopt}};
  openDocument(p);
  gate.open();
  m.cameraDirector().directCamera();
  ASSERT_TRUE(finished());

  ASSERT_TRUE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_EQ(m.cameraDirector().lastCameraDirection.get()->notes,
            (std::vector<std::string>{"no transcript", "no face found", "screen not analysed",
                                      "on-device AI didn't answer"}));
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get()->usedOnDeviceAI);
  EXPECT_FALSE(m.messages().errorMessage.get()) << "no analysis error reaches the user";
  EXPECT_FALSE(m.document().project->value().transcript);
  EXPECT_EQ(m.document().project->value().cameraFaces.size(), 1u)
      << "faces without a reading stay for the next run";
  EXPECT_FALSE(m.document().project->value().screenSceneChanges);
}

TEST_F(AppModelCameraDirection, AProjectSwitchedDuringTheJobStaysAsItWas) {
  AppModel& m = makeDirector(analysers());
  openDocument(unanalysed("First"));
  const std::filesystem::path first = m.document().package->value().url;
  m.cameraDirector().directCamera();
  ASSERT_TRUE(entered(gate));
  openDocument(analysed(true, "Second"));
  const DemoProject second = *m.document().project.get();
  gate.open();
  ASSERT_TRUE(finished());

  EXPECT_EQ(*m.document().project.get(), second);
  EXPECT_TRUE(m.document().undoStack->empty());
  EXPECT_FALSE(m.cameraDirector().lastCameraDirection.get());
  EXPECT_FALSE(m.messages().notice.get());
  EXPECT_FALSE(m.cameraDirector().cameraDirectorStage.get());
  EXPECT_EQ(labeler->calls.load(), 0);
  settle();
  const auto reopened = ProjectPackage{first}.load();
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->transcript);
  EXPECT_TRUE(reopened->layoutCues.empty());
}

}  // namespace
}  // namespace vx
