// The recording road through the model: settings to configuration, begin, stop, the build and
// what the user sees afterwards.
#include <gtest/gtest.h>

#include "RecordingRoadFixture.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "support/FileSizeLimit.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::RecordingRoadTest;

using AppModelRecordingTest = RecordingRoadTest;

TEST_F(AppModelRecordingTest, ConfigurationHoldsTheStoredSettingsToTheirRangesAndThePermissions) {
  AppModel& m = makeModel(PermissionStatus::denied);
  struct Case {
    int fps, countdown, maxDimension;
    int wantFPS, wantCountdown, wantMaxDimension;
  };
  const Case cases[] = {
      {500, 99, 10, 120, 10, 64},
      {0, -5, 100000, 1, 0, 16384},
      {30, 5, 1920, 30, 5, 1920},
  };
  for (const Case& c : cases) {
    m.recordingRoad().recordConfig.modify([&](RecordSettings& s) {
      s.fps = c.fps;
      s.countdown = c.countdown;
      s.maxDimension = c.maxDimension;
      s.capturesMicrophone = true;
      s.capturesCamera = true;
      s.cleansVoice.reset();
      s.mode = DemoMode::terminal;
    });
    const CaptureConfiguration config = m.recordingRoad().captureConfiguration(CaptureTarget::display(7));
    EXPECT_EQ(config.fps, c.wantFPS);
    EXPECT_EQ(config.countdownSeconds, c.wantCountdown);
    EXPECT_EQ(config.maxDimension, c.wantMaxDimension);
    // Wanted but not allowed: no track, and no message about it.
    EXPECT_FALSE(config.capturesMicrophone);
    EXPECT_FALSE(config.capturesCamera);
    EXPECT_TRUE(config.cleansVoice);
    EXPECT_TRUE(config.recordsMetadata);
    EXPECT_TRUE(config.excludesOwnApp);
    EXPECT_EQ(config.mode, DemoMode::terminal);
    EXPECT_EQ(config.target, CaptureTarget::display(7));
  }
  EXPECT_FALSE(m.messages().errorMessage.get());
}

TEST_F(AppModelRecordingTest, AStopBuildsASavedProjectAndBringsTheEditorForward) {
  AppModel& m = makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.capturesMicrophone = true;
    s.capturesCamera = true;
  });
  // The microphone recorded; the camera, though on, did not.
  parts->mediaOutput.microphoneURL = *media / "microphone.m4a";
  int ready = 0;
  m.onProjectReady.set([&] { ++ready; });
  // Every change the engine reports reaches the fields on the main thread.
  bool offMain = false;
  const auto watchState = m.recordingRoad().captureState.subscribe(
      [&](const CaptureState&) { offMain |= !mainQueue.isCurrent(); });
  const auto watchError =
      m.messages().errorMessage.subscribe([&](const auto&) { offMain |= !mainQueue.isCurrent(); });
  m.recordingRoad().recordingStartedBy.set("Claude");
  // The playhead of a project before: the new one arrives with its playhead at its start.
  m.document().playhead.set(19.19);
  // And a clip of it selected: that clip is not in the new one.
  m.document().selection.set(EditorSelection::clip(UUID::random()));
  std::optional<double> playheadOnArrival;
  const auto arrival = m.document().project.subscribe([&](const auto& p) {
    if (p) playheadOnArrival = m.document().playhead.get();
  });

  // Two begins while idle start one recording.
  m.recordingRoad().beginRecording(CaptureTarget::display(0));
  m.recordingRoad().beginRecording(CaptureTarget::display(0));
  ASSERT_TRUE(runUntil([&] {
    return m.recordingRoad().captureState.get() == CaptureState::recording() &&
           !m.recordingRoad().startTask.get();
  }));
  const auto calls = parts->journal.get();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stream.start"), 1);
  const fs::path working = *m.recordingRoad().capture()->recordingFolder();
  parts->frames(clock, 2);

  bool first = false, second = false;
  m.recordingRoad().stopRecording([&] { first = true; });
  // A second stop while the first is still finishing is refused without a word.
  m.recordingRoad().stopRecording([&] { second = true; });
  EXPECT_TRUE(second);
  ASSERT_TRUE(runUntil([&] { return first; }));
  EXPECT_FALSE(offMain);

  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_TRUE(m.showsReadySheet.get());
  EXPECT_EQ(playheadOnArrival, 0);
  EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(m.recordingRoad().recordingStartedBy.get());
  // The agent's take that lost its camera is told in its answer and on the ready sheet, never by a
  // modal over the screen.
  EXPECT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  EXPECT_EQ(m.document().project.get()->metadata.health.cameraLost, true);
  EXPECT_FALSE(fs::exists(working));

  // The project is open, unsaved, in the staging folder, and reads back from disk as it is held.
  ASSERT_TRUE(m.document().project.get() && m.document().package.get());
  EXPECT_TRUE(m.document().isUnsaved.get());
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_EQ(m.document().package->value().url.parent_path(), home.staging());
  const DemoProject& p = m.document().project->value();
  EXPECT_EQ(p.name.rfind("Demo ", 0), 0u);
  EXPECT_NEAR(p.timeline.duration(), 2, 0.2);
  ASSERT_EQ(p.audioTracks.size(), 1u);
  EXPECT_FALSE(p.cameraAsset);
  EXPECT_TRUE(m.lastReport.get());
  auto stored = m.document().package->value().load();
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(stored->id, p.id);
  EXPECT_EQ(stored->audioTracks, p.audioTracks);
  EXPECT_EQ(stored->timeline, p.timeline);
  const auto movie = testing::probeMovie(m.document().package->value().assetURL("recording.mov"));
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->duration, 2, 0.2);
}

TEST_F(AppModelRecordingTest, FaultsReachTheModelAsTheyComeAndAFullDiskStopsTheRecording) {
  AppModel& m = makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = true; });
  m.recordingRoad().beginRecording(CaptureTarget::display(0));
  ASSERT_TRUE(runUntil([&] {
    return m.recordingRoad().captureState.get() == CaptureState::recording() &&
           !m.recordingRoad().startTask.get();
  }));
  parts->mediaOutput.microphoneURL = *media / "microphone.m4a";
  parts->frames(clock, 2);
  ASSERT_TRUE(parts->mediaFault);
  // A lost microphone is told, and the recording goes on.
  parts->mediaFault(RecordingFault::Kind::microphoneLost);
  ASSERT_TRUE(runUntil([&] { return m.recordingRoad().recordingFaults->size() == 1; }));
  EXPECT_EQ(m.recordingRoad().recordingFaults->front().kind, RecordingFault::Kind::microphoneLost);
  EXPECT_NEAR(m.recordingRoad().recordingFaults->front().at, 2, 0.05);
  EXPECT_EQ(m.recordingRoad().captureState.get(), CaptureState::recording());
  parts->frames(clock, 1);
  // A full disk stops it; the project is built from what was written.
  parts->mediaFault(RecordingFault::Kind::diskFull);
  ASSERT_TRUE(runUntil(
      [&] { return m.route.get() == Route::editor && !m.recordingRoad().capture()->recordingFolder(); }));
  EXPECT_EQ(m.recordingRoad().recordingFaults->size(), 2u);
  ASSERT_TRUE(m.document().project.get());
  const CaptureHealth& health = m.document().project->value().metadata.health;
  EXPECT_TRUE(health.captureLost);
  EXPECT_EQ(health.interruptions, 2);
  ASSERT_TRUE(health.microphoneLostAt);
  // The next recording begins without the last one's faults.
  m.recordingRoad().beginRecording(CaptureTarget::display(0));
  ASSERT_TRUE(runUntil([&] {
    return m.recordingRoad().captureState.get() == CaptureState::recording() &&
           !m.recordingRoad().startTask.get();
  }));
  EXPECT_TRUE(m.recordingRoad().recordingFaults->empty());
}

// A disk that fills up and cannot take the finished recording: the disk's fault is told, and the
// stop that cannot finish raises no second alert of a person's take; the recording stays to be
// recovered. An agent's take still hears why in its answer.
TEST_F(AppModelRecordingTest, AStopAFullDiskCannotFinishRaisesNoErrorBesideTheDisksFault) {
  AppModel& m = makeModel();
  // The media recorder is the part that tells of the disk here.
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = true; });
  for (const bool byAgent : {false, true}) {
    SCOPED_TRACE(byAgent ? "agent" : "person");
    m.messages().errorMessage.set(std::nullopt);
    m.recordingRoad().beginRecording(CaptureTarget::display(0));
    ASSERT_TRUE(runUntil([&] {
      return m.recordingRoad().captureState.get() == CaptureState::recording() &&
             !m.recordingRoad().startTask.get();
    }));
    if (byAgent) m.recordingRoad().recordingStartedBy.set("Claude");
    EXPECT_FALSE(m.recordingRoad().faultKeptForRecovery.get());
    const fs::path folder = *m.recordingRoad().capture()->recordingFolder();
    parts->frames(clock, 1);
    ASSERT_TRUE(parts->mediaFault);
    // The disk is full for the last frames and for the stop that follows its fault.
    const bool stopped = testing::withFileSizeLimit(1, [&] {
      parts->frames(clock, 1);
      parts->mediaFault(RecordingFault::Kind::diskFull);
      if (!runUntil([&] { return !m.recordingRoad().recordingFaults->empty(); })) return false;
      bool over = false;
      m.recordingRoad().afterStop([&] { over = true; });
      return runUntil([&] { return over; });
    });
    ASSERT_TRUE(stopped);
    ASSERT_EQ(m.recordingRoad().recordingFaults->size(), 1u);
    EXPECT_EQ(m.recordingRoad().recordingFaults->front().kind, RecordingFault::Kind::diskFull);
    EXPECT_TRUE(m.recordingRoad().faultKeptForRecovery.get());
    if (byAgent) {
      EXPECT_EQ(m.messages().errorMessage.get(),
                CaptureEngineError(CaptureError::noRoomToFinish()).message());
    } else {
      EXPECT_FALSE(m.messages().errorMessage.get()) << m.messages().errorMessage.get().value_or("");
    }
    EXPECT_EQ(m.route.get(), Route::recorder);
    // Its folder stays, marked, for the recovery.
    EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  }
}

TEST_F(AppModelRecordingTest, AStopWithNothingRecordingShowsTheEnginesText) {
  AppModel& m = makeModel();
  m.recordingRoad().recordingStartedBy.set("Claude");
  stop();
  EXPECT_EQ(m.messages().errorMessage.get(), "There is no recording in progress.");
  EXPECT_EQ(m.route.get(), Route::recorder);
  EXPECT_FALSE(m.showsReadySheet.get());
  EXPECT_FALSE(m.recordingRoad().recordingStartedBy.get());
  EXPECT_FALSE(m.document().project.get());
}

// A person's take that lost a track is told at once, in the words of this desktop.
TEST_F(AppModelRecordingTest, APersonsTakeThatRecordedNoMicrophoneSaysSo) {
  AppModel& m = makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = true; });
  m.recordingRoad().beginRecording(CaptureTarget::display(0));
  ASSERT_TRUE(runUntil([&] {
    return m.recordingRoad().captureState.get() == CaptureState::recording() &&
           !m.recordingRoad().startTask.get();
  }));
  parts->frames(clock, 1);
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(runUntil([&] { return stopped; }));
  EXPECT_EQ(m.messages().errorMessage.get(),
            "The microphone recorded nothing in this take. Check it is connected and turned on in your "
            "desktop's settings, then record again.");
}

// Declining the desktop's sharing dialog is the person's choice: told under the permission's name,
// not as a fault; an agent that asked for the recording gets it as its start's error, and a portal
// that failed is still a fault.
TEST_F(AppModelRecordingTest, ARefusalInTheSharingDialogIsANoticeUnlessAnAgentAskedAndAFailureIsAnError) {
  const std::string refusal = "Screen recording was not allowed in the desktop's sharing dialog.";
  const struct {
    CaptureError choice;
    std::optional<std::string> startedBy;
    std::optional<Notice> notice;
    std::optional<std::string> error;
  } cases[] = {
      {CaptureError::screenCastRefused(refusal), std::nullopt, Notice{"Screen Recording", refusal},
       std::nullopt},
      {CaptureError::screenCastRefused(refusal), "Claude", std::nullopt, refusal},
      {CaptureError::screenCastFailed("The desktop's screen-sharing portal did not answer."), std::nullopt,
       std::nullopt, "The desktop's screen-sharing portal did not answer."},
  };
  AppModel& m = makeModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice.message() + (c.startedBy ? " (agent)" : ""));
    parts->failChoice = c.choice;
    m.recordingRoad().recordingStartedBy.set(c.startedBy);
    m.recordingRoad().beginRecording(CaptureTarget::display(0));
    ASSERT_TRUE(runUntil([&] { return !m.recordingRoad().startTask.get(); }));
    EXPECT_EQ(m.recordingRoad().captureState.get(), CaptureState::idle());
    EXPECT_EQ(m.messages().notice.get(), c.notice);
    EXPECT_EQ(m.messages().errorMessage.get(), c.error);
    m.messages().notice.set(std::nullopt);
    m.messages().errorMessage.set(std::nullopt);
  }
}

TEST_F(AppModelRecordingTest, TwoBuildsInOneSecondGetTwoPackages) {
  AppModel& m = makeModel();
  record(1);
  stop();
  const fs::path first = m.document().package->value().url;
  // The same recording built again at once: the name is the same to the second.
  CaptureResult result;
  result.videoURL = first / "assets" / "recording.mov";
  result.captureSize = {64, 48};
  result.duration = 1;
  std::optional<std::expected<void, ProjectPackageError>> outcome;
  m.recordingRoad().buildProject(result, DemoMode::website, [&](auto built) { outcome = built; });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  ASSERT_TRUE(*outcome) << outcome->error().message();
  EXPECT_NE(m.document().package->value().url, first);
  EXPECT_TRUE(fs::exists(first / "project.json"));
  EXPECT_TRUE(fs::exists(m.document().package->value().url / "project.json"));
}

TEST_F(AppModelRecordingTest, AFailedBuildLeavesTheOpenProjectAndTheWorkingFolder) {
  AppModel& m = makeModel();
  record(1);
  stop();
  const auto before = m.document().project.get();
  record(1);
  const fs::path working = *m.recordingRoad().capture()->recordingFolder();
  // Nothing can be made in the staging folder: a file has taken its place.
  fs::rename(home.staging(), home.root() / "staging-aside");
  testing::writeText(home.staging(), "in the way");
  stop();
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_EQ(m.messages().errorMessage.get()->rfind("Couldn't create the project folder: ", 0), 0u)
      << *m.messages().errorMessage.get();
  EXPECT_EQ(m.document().project.get(), before);
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_TRUE(fs::exists(working / "recording.mov"));
  // The take is not lost: it is offered for recovery, and recovering it builds it.
  ASSERT_EQ(m.recordingRoad().recoverable->size(), 1u);
  EXPECT_EQ(m.recordingRoad().recoverable->front().marker.directory.filename(), working.filename());
  RecoveryStore::pruneOldRecordings(0, home.recordings());
  EXPECT_TRUE(fs::exists(working));
  fs::remove(home.staging());
  fs::rename(home.root() / "staging-aside", home.staging());
  m.messages().errorMessage.set(std::nullopt);
  bool recovered = false;
  m.recordingRoad().recover(m.recordingRoad().recoverable->front(), [&] { recovered = true; });
  ASSERT_TRUE(runUntil([&] { return recovered; }));
  EXPECT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  EXPECT_NE(m.document().project.get(), before);
  EXPECT_FALSE(fs::exists(working));
  EXPECT_TRUE(m.recordingRoad().recoverable->empty());
}

TEST_F(AppModelRecordingTest, AFailedFirstSaveLeavesThePreviousProjectOpen) {
  AppModel& m = makeModel();
  record(1);
  stop();
  const auto before = m.document().project.get();
  const auto beforePackage = m.document().package->value().url;
  record(1);
  failWrites = true;
  stop();
  failWrites = false;
  EXPECT_EQ(m.messages().errorMessage.get(),
            "Couldn't save the project: project.json: no space left on device.");
  EXPECT_EQ(m.document().project.get(), before);
  EXPECT_EQ(m.document().package->value().url, beforePackage);
  // The new package is on disk, without a document, out of the projects' sight: the recording stays
  // offered for recovery.
  std::size_t withoutDocument = 0;
  for (const auto& entry : fs::directory_iterator(home.staging() / AppModel::kBuildingFolderName))
    withoutDocument += !fs::exists(entry.path() / "project.json");
  EXPECT_EQ(withoutDocument, 1u);
  for (const auto& entry : fs::directory_iterator(home.staging())) {
    if (entry.path().extension() == ".recproj") {
      EXPECT_TRUE(fs::exists(entry.path() / "project.json"));
    }
  }
}

}  // namespace
}  // namespace vx
