// Recovery of unfinished recordings through the model.
#include <gtest/gtest.h>

#include "RecordingRoadFixture.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoad.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class AppModelRecoveryTest : public testing::RecordingRoadTest {
 protected:
  // A model that offers one recording, which it recovers; the model once the recovery is over.
  AppModel& recoverTheOnlyOffer() {
    AppModel& m = makeModel();
    EXPECT_EQ(m.recordingRoad().recoverable->size(), 1u);
    if (m.recordingRoad().recoverable->empty()) return m;
    bool done = false;
    m.recordingRoad().recover(m.recordingRoad().recoverable->front(), [&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return m;
  }
};

TEST_F(AppModelRecoveryTest, AFolderWithAMarkerAndTwoSegmentsBecomesTheOpenProject) {
  const fs::path folder = testing::makeUnfinishedRecording(home.recordings(), {1, 1.5});
  testing::makeMicrophoneFile(folder / "microphone.m4a", 2.5, false);
  AppModel& m = makeModel();
  ASSERT_EQ(m.recordingRoad().recoverable->size(), 1u);
  const RecoveryStore::Recoverable recording = m.recordingRoad().recoverable->front();
  // The application hides its recorder bar and shows the editor through this, as after a stop.
  int ready = 0;
  m.onProjectReady.set([&] { ++ready; });

  // A second recovery of the same recording while the first runs is refused at once.
  bool first = false, second = false;
  m.recordingRoad().recover(recording, [&] { first = true; });
  m.recordingRoad().recover(recording, [&] { second = true; });
  EXPECT_TRUE(second);
  ASSERT_TRUE(runUntil([&] { return first; }));
  EXPECT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(m.recordingRoad().recoverable->empty());
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(m.document().project.get() && m.document().package.get());
  EXPECT_TRUE(m.document().isUnsaved.get());
  const DemoProject& p = m.document().project->value();
  EXPECT_EQ(p.mode, DemoMode::terminal);
  EXPECT_EQ(p.sourceSize, (Size2{320, 180}));
  EXPECT_DOUBLE_EQ(p.timeline.duration(), 2.5);
  EXPECT_EQ(p.audioTracks.size(), 1u);
  EXPECT_TRUE(p.metadata.cursorSamples.empty());
  std::size_t packages = 0;
  for (const auto& entry : fs::directory_iterator(home.staging()))
    packages += entry.path().extension() == ".recproj";
  EXPECT_EQ(packages, 1u);
  const auto movie = testing::probeMovie(m.document().package->value().assetURL("recording.mov"));
  ASSERT_TRUE(movie);
  EXPECT_NEAR(movie->duration, 2.5, 0.2);
}

// Segments that carry system audio come back with it: the recovered project has its system track,
// as long as the joined movie.
TEST_F(AppModelRecoveryTest, ARecoveredRecordingKeepsItsSystemAudio) {
  const fs::path folder = testing::makeUnfinishedRecording(home.recordings(), {1, 1});
  testing::makeScreenMovieWithSound(folder / "segment-000.mov", 1);
  testing::makeScreenMovieWithSound(folder / "segment-001.mov", 1);
  AppModel& m = recoverTheOnlyOffer();
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  const DemoProject& p = m.document().project->value();
  const AudioTrack* system = p.audioTrack(AudioRole::system);
  ASSERT_TRUE(system);
  EXPECT_DOUBLE_EQ(system->gain, 0.7);
  ASSERT_EQ(system->clips.size(), 1u);
  EXPECT_EQ(system->clips[0].asset, "recording.mov");
  EXPECT_NEAR(system->clips[0].duration, p.timeline.duration(), 0.05);
  EXPECT_NEAR(p.timeline.duration(), 2, 0.05);
}

// A segment file that is no movie is left out: the rest comes back, and the person is told which.
TEST_F(AppModelRecoveryTest, ASegmentThatIsNoMovieIsLeftOutAndNamed) {
  const fs::path folder = testing::makeUnfinishedRecording(home.recordings(), {1, 1});
  testing::writeText(folder / "segment-001.mov", "#EXTM3U\n" + std::string(2000, '#') + "\n#EXT-X-ENDLIST\n");
  AppModel& m = recoverTheOnlyOffer();
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  EXPECT_NEAR(m.document().project->value().timeline.duration(), 1, 0.05);
  ASSERT_TRUE(m.messages().notice.get());
  EXPECT_EQ(m.messages().notice.get()->title, "Part of the recording could not be recovered");
  EXPECT_EQ(
      m.messages().notice.get()->message,
      std::string(RecordingRecovery::kRecoveredSentence) +
          "\nThese segment files could not be read and were left out:\nsegment-001.mov is not a movie file");
}

TEST_F(AppModelRecoveryTest, AFailedBuildStaysRecoverableAndIsNotPruned) {
  const fs::path folder = testing::makeUnfinishedRecording(home.recordings(), {1});
  AppModel& m = makeModel();
  ASSERT_EQ(m.recordingRoad().recoverable->size(), 1u);
  fs::remove_all(home.staging());
  testing::writeText(home.staging(), "in the way");
  bool done = false;
  m.recordingRoad().recover(m.recordingRoad().recoverable->front(), [&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_EQ(m.messages().errorMessage.get()->rfind("Couldn't create the project folder: ", 0), 0u)
      << *m.messages().errorMessage.get();
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  RecoveryStore::pruneOldRecordings(0, home.recordings());
  EXPECT_EQ(RecoveryStore::findRecoverable(home.recordings()).size(), 1u);
  EXPECT_EQ(m.recordingRoad().recoverable->size(), 1u);
  EXPECT_EQ(m.route.get(), Route::recorder);
}

TEST_F(AppModelRecoveryTest, TheRecordingUnderWayIsNeitherRecoveredNorOffered) {
  const fs::path crashed = testing::makeUnfinishedRecording(home.recordings(), {1});
  AppModel& m = makeModel();
  ASSERT_EQ(m.recordingRoad().recoverable->size(), 1u);
  record(1);
  const fs::path running = *m.recordingRoad().capture()->recordingFolder();
  ASSERT_TRUE(fs::exists(running / RecoveryStore::kMarkerFileName));
  // As it would be listed if it had crashed.
  RecoveryStore::Recoverable underWay = m.recordingRoad().recoverable->front();
  underWay.marker.directory = running;
  underWay.marker.recordingID = m.recordingRoad().capture()->recordingID();
  bool refused = false;
  m.recordingRoad().recover(underWay, [&] { refused = true; });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(fs::exists(running / RecoveryStore::kMarkerFileName));
  EXPECT_FALSE(fs::exists(running / "recording.mov"));

  // Recovering the crashed one meanwhile rescans without the running one.
  bool recovered = false;
  m.recordingRoad().recover(m.recordingRoad().recoverable->front(), [&] { recovered = true; });
  ASSERT_TRUE(runUntil([&] { return recovered; }));
  EXPECT_FALSE(fs::exists(crashed));
  for (const auto& offered : m.recordingRoad().recoverable.get())
    EXPECT_NE(offered.marker.directory, running);
  stop();
}

}  // namespace
// A manifest that no longer reads: what the segments hold comes back, its picture's size and rate
// read from the movie they join into.
TEST_F(AppModelRecoveryTest, ARecordingWhoseManifestIsDamagedComesBackFromItsSegments) {
  const fs::path folder = testing::makeUnfinishedRecording(home.recordings(), {1, 1.5});
  testing::writeText(folder / "manifest.json", "{\"recordingID\": \"damag");
  AppModel& m = recoverTheOnlyOffer();
  ASSERT_TRUE(m.document().project.get());
  const DemoProject& project = m.document().project->value();
  EXPECT_GT(project.sourceSize.width, 0);
  EXPECT_GT(project.sourceSize.height, 0);
  EXPECT_NEAR(project.metadata.duration, 2.5, 0.1);
}

}  // namespace vx
