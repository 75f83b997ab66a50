#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JobFakes.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"

namespace vx {
namespace {

using testing::JobsFixture;

class AppModelFaceTracking : public JobsFixture {
 protected:
  std::atomic<int> calls{0};
  std::optional<double> interval;
  std::filesystem::path movie;

  // Faces that report half-way, wait at the gate and then give `result`.
  JobServices faces(std::expected<std::vector<FaceSample>, JobFailure> result) {
    JobServices jobs;
    jobs.faces = [this, result](const std::filesystem::path& url, double every,
                                const FractionHandler& progress,
                                std::stop_token stop) -> std::expected<std::vector<FaceSample>, JobFailure> {
      ++calls;
      movie = url;
      interval = every;
      progress(0.5);
      if (!gate.pass(stop)) return std::unexpected(JobFailure::cancelled());
      return result;
    };
    return jobs;
  }

  static std::vector<FaceSample> twoFaces() {
    return {FaceSample{0, NormalizedRect{0.4, 0.3, 0.2, 0.3}, 0.1, std::nullopt},
            FaceSample{0.2, NormalizedRect{0.41, 0.3, 0.2, 0.3}, 0.1, std::nullopt}};
  }
};

TEST_F(AppModelFaceTracking, FindsFacesInTheBackgroundAsASecondUndoStep) {
  AppModel& m = makeJobModel(faces(twoFaces()));
  openDocument(cameraProject());
  m.faceTracking().enableFaceTracking();
  EXPECT_TRUE(m.document().project->value().camera.tracksFace);
  EXPECT_EQ(m.faceTracking().faceAnalysisProgress.get(), 0.0);
  ASSERT_TRUE(entered(gate));
  ASSERT_TRUE(until([&] { return m.faceTracking().faceAnalysisProgress.get() == 0.5; }));
  m.faceTracking().enableFaceTracking();  // a second request while it runs starts nothing
  gate.open();
  ASSERT_TRUE(until([&] { return !m.faceTracking().faceTask.get(); }));

  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(interval, 0.2);
  EXPECT_EQ(movie, m.document().package->value().assetURL("camera.mov"));
  EXPECT_FALSE(m.faceTracking().faceAnalysisProgress.get());
  EXPECT_EQ(m.document().project->value().cameraFaces.get(), twoFaces());
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_EQ(m.document().undoStack->size(), 2u) << "tracking on, then the faces";
}

TEST_F(AppModelFaceTracking, AFailedAnalysisSaysNoFaceKeepsItsReasonAndTurnsTrackingOff) {
  AppModel& m = makeJobModel(faces(std::unexpected(JobFailure("The camera recording could not be read."))));
  openDocument(cameraProject());
  gate.open();
  m.faceTracking().enableFaceTracking();
  ASSERT_TRUE(until([&] { return !m.faceTracking().faceTask.get(); }));

  EXPECT_EQ(m.messages().errorMessage.get(), "No face was found in the camera recording.");
  EXPECT_EQ(m.messages().errorDetail.get(), "The camera recording could not be read.")
      << "the real error is not swallowed";
  EXPECT_FALSE(m.document().project->value().camera.tracksFace);
  m.document().undo();
  EXPECT_TRUE(m.document().project->value().camera.tracksFace);
  m.document().undo();
  EXPECT_FALSE(m.document().project->value().camera.tracksFace);

  m.messages().errorMessage.set("Something else.");
  EXPECT_FALSE(m.messages().errorDetail.get()) << "a new message does not carry the old detail";
}

TEST_F(AppModelFaceTracking, ARecordingWithoutAFaceSaysSoWithoutADetail) {
  AppModel& m = makeJobModel(faces(std::vector<FaceSample>{}));
  openDocument(cameraProject());
  gate.open();
  m.faceTracking().enableFaceTracking();
  ASSERT_TRUE(until([&] { return !m.faceTracking().faceTask.get(); }));
  EXPECT_EQ(m.messages().errorMessage.get(), "No face was found in the camera recording.");
  EXPECT_FALSE(m.messages().errorDetail.get());
  EXPECT_FALSE(m.document().project->value().camera.tracksFace);
}

TEST_F(AppModelFaceTracking, WithoutACameraOrWithFacesAlreadyNoAnalysisRuns) {
  AppModel& m = makeJobModel(faces(twoFaces()));
  openDocument(smallProject("No camera"));
  m.faceTracking().enableFaceTracking();
  EXPECT_TRUE(m.document().undoStack->empty());
  EXPECT_FALSE(m.faceTracking().faceAnalysisProgress.get());

  DemoProject analysed = cameraProject("Analysed");
  analysed.cameraFaces = twoFaces();
  openDocument(analysed);
  m.faceTracking().enableFaceTracking();
  EXPECT_TRUE(m.document().project->value().camera.tracksFace);
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_FALSE(m.faceTracking().faceAnalysisProgress.get());
  EXPECT_FALSE(m.faceTracking().faceTask.get());
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(AppModelFaceTracking, AProjectSwitchedDuringTheAnalysisGetsNothing) {
  AppModel& m = makeJobModel(faces(twoFaces()));
  openDocument(cameraProject("First"));
  const std::filesystem::path first = m.document().package->value().url;
  m.faceTracking().enableFaceTracking();
  ASSERT_TRUE(entered(gate));
  openDocument(cameraProject("Second"));
  const DemoProject second = *m.document().project.get();
  gate.open();
  ASSERT_TRUE(until([&] { return !m.faceTracking().faceTask.get(); }));

  EXPECT_FALSE(m.faceTracking().faceAnalysisProgress.get());
  EXPECT_EQ(*m.document().project.get(), second);
  EXPECT_FALSE(m.messages().errorMessage.get());
  settle();
  const auto reopened = ProjectPackage{first}.load();
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->cameraFaces.empty());
}

TEST_F(AppModelFaceTracking, AModelGoneBeforeTheAnalysisEndsStopsItAndHearsNothing) {
  AppModel& m = makeJobModel(faces(twoFaces()));
  openDocument(cameraProject());
  m.faceTracking().enableFaceTracking();
  ASSERT_TRUE(entered(gate));
  model.reset();  // cancels the job and waits for it
  main.runPending();
  SUCCEED();
}

}  // namespace
}  // namespace vx
