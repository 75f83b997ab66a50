#include "appmodel/RecordingRecovery.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(RecordingRecoveryTest, JoinsTheSegmentsAndKeepsTheMarkerForTheBuild) {
  const fs::path recordings = testing::makeTestFolder("recovery-join");
  const fs::path folder = testing::makeUnfinishedRecording(recordings, "A", {1.5, 1.5});
  // Two microphone files (the first in the store's order wins), and a camera file too short to keep.
  testing::makeMicrophoneFile(folder / "microphone.m4a", 2, false);
  testing::makeMicrophoneFile(folder / "microphone.mov", 2, false);
  testing::makeScreenMovie(folder / "camera.mov", 0.4);
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].metadata);

  auto result = RecordingRecovery::prepare(found[0]);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->videoURL, folder / "recording.mov");
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->duration, 3, 0.2);
  EXPECT_EQ(result->microphoneURL, folder / "microphone.m4a");
  EXPECT_FALSE(result->cameraURL);
  EXPECT_FALSE(result->microphoneOffset);
  EXPECT_EQ(result->captureSize, (Size2{320, 180}));
  EXPECT_EQ(result->fps, 30);
  EXPECT_DOUBLE_EQ(result->duration, 3);
  // No checkpoint: empty metadata of the manifest's size, lasting the estimate.
  EXPECT_DOUBLE_EQ(result->metadata.duration, 3);
  EXPECT_EQ(result->metadata.captureSize, (Size2{320, 180}));
  EXPECT_DOUBLE_EQ(result->metadata.scaleFactor, 2);
  EXPECT_TRUE(result->metadata.isEmpty());
  EXPECT_EQ(result->metadata.health, CaptureHealth{});

  // Only a successful build takes the marker away: the recording is still offered.
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  EXPECT_EQ(RecoveryStore::findRecoverable(recordings).size(), 1u);
  fs::remove_all(recordings);
}

TEST(RecordingRecoveryTest, TheRunningRecordingIsNotOfferedAndOneRecoveryRunsAtATime) {
  const fs::path recordings = testing::makeTestFolder("recovery-offered");
  const fs::path running = testing::makeUnfinishedRecording(recordings, "running", {1});
  testing::makeUnfinishedRecording(recordings, "crashed", {1});
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 2u);
  const auto offered = RecordingRecovery::offered(found, running / ".");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].marker.directory.filename(), "crashed");
  EXPECT_EQ(RecordingRecovery::offered(found, std::nullopt).size(), 2u);

  RecordingRecovery::RecoveriesInFlight inFlight;
  EXPECT_TRUE(inFlight.begin(found[0].id()));
  EXPECT_FALSE(inFlight.begin(found[0].id()));
  EXPECT_TRUE(inFlight.begin(found[1].id()));
  inFlight.end(found[0].id());
  EXPECT_TRUE(inFlight.begin(found[0].id()));
  fs::remove_all(recordings);
}

}  // namespace
}  // namespace vx
