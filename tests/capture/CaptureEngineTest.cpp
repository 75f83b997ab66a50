// The engine's state machine on virtual time with a fake stream and recorder: countdown, cancel,
// pause and resume, stop with its tail and result, failures of start and stop, and the lost stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "capture/RecoveryStore.h"
#include "support/CaptureEngineFakes.h"
#include "support/FileSizeLimit.h"
#include "support/MovieProbe.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Kind = CaptureState::Kind;
using testing::EngineFixture;

using CaptureEngineTest = EngineFixture;

TEST_F(CaptureEngineTest, NewEngineIsIdleWithNothingMade) {
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_FALSE(engine_->acceptsSamples());
  EXPECT_EQ(engine_->captureSize(), (Size2{0, 0}));
  EXPECT_EQ(engine_->scaleFactor(), 2.0);
  EXPECT_DOUBLE_EQ(engine_->frameInterval(), 1.0 / 60);
  EXPECT_EQ(engine_->health(), CaptureHealth());
  EXPECT_EQ(engine_->recordedDuration(), 0);
  EXPECT_FALSE(engine_->recordingFolder());
}

TEST_F(CaptureEngineTest, CountdownShowsEachSecondOnTheClockThenRecords) {
  auto c = configuration();
  c.countdownSeconds = 3;
  std::optional<std::expected<void, CaptureEngineError>> result;
  std::jthread starter([&] { result = engine_->start(c); });
  for (int n = 3; n >= 1; --n) {
    ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(n); })) << n;
    // The step lasts a full second of the clock, not less.
    clock_.advance(std::chrono::milliseconds(999));
    // Asleep towards a time still ahead: a step that ended early would have moved on by then.
    ASSERT_TRUE(clock_.waitForSleepers());
    EXPECT_EQ(engine_->state(), CaptureState::countdown(n));
    EXPECT_FALSE(parts_->journal.has("stream.filter"));
    clock_.advance(std::chrono::milliseconds(1));
  }
  starter.join();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ(states(), (std::vector{CaptureState::countdown(3), CaptureState::countdown(2),
                                   CaptureState::countdown(1), CaptureState::recording()}));
  EXPECT_TRUE(engine_->acceptsSamples());
}

// Once the countdown is over and before any part starts, the owner settles its own windows (the
// countdown off the screen); the stream shows the screen as it was from then on, or waits for
// nothing where nothing changed. A stop while the owner settles ends the start.
TEST_F(CaptureEngineTest, TheOwnerSettlesItsWindowsAfterTheCountdownBeforeAnyPartStarts) {
  enum class Owner { changes, changesNothing, waits } owner = Owner::changes;
  std::atomic<bool> settling = false;
  std::chrono::nanoseconds settled{};
  const ScreenPatch drawn{
      .x = 12, .y = 34, .pixels = std::make_shared<const PixelBuffer>(PixelBuffer::make(2, 2))};
  engine_->beforeFirstFrame = [&](std::stop_token stop) -> std::optional<std::vector<ScreenPatch>> {
    parts_->journal.add("settle");
    switch (owner) {
      case Owner::changes:
        // The display takes its time.
        clock_.advanceSeconds(0.25);
        settled = clock_.now();
        return std::vector{drawn};
      case Owner::changesNothing:
        return std::nullopt;
      case Owner::waits: {
        settling = true;
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        return std::vector<ScreenPatch>{};
      }
    }
    return std::nullopt;
  };
  auto c = configuration();
  c.countdownSeconds = 1;
  std::optional<std::expected<void, CaptureEngineError>> result;
  {
    std::jthread starter([&] { result = engine_->start(c); });
    ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(1); }));
    EXPECT_FALSE(parts_->journal.has("settle"));
    clock_.advanceSeconds(1);
  }
  ASSERT_TRUE(result);
  ASSERT_TRUE(*result) << result->error().message();
  EXPECT_EQ(parts_->journal.get(),
            (std::vector<std::string>{"memory.start", "stream.choose", "settle", "stream.filter",
                                      "stream.start", "stillFrames.start"}));
  ASSERT_TRUE(parts_->streamSettings);
  EXPECT_EQ(parts_->streamSettings->screenSettledAt, settled);
  EXPECT_EQ(parts_->streamSettings->screenSettledPatches, std::vector{drawn});
  EXPECT_TRUE(engine_->cancel());

  owner = Owner::changesNothing;
  startRecording();
  EXPECT_FALSE(parts_->streamSettings->screenSettledAt);
  EXPECT_TRUE(engine_->cancel());

  owner = Owner::waits;
  parts_->journal.calls.clear();
  std::stop_source stop;
  {
    std::jthread starter([&] { result = engine_->start(configuration(), stop.get_token()); });
    ASSERT_TRUE(eventually([&] { return settling.load(); }));
    stop.request_stop();
  }
  ASSERT_TRUE(result);
  ASSERT_FALSE(*result);
  EXPECT_TRUE(result->error().isCancellation());
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_FALSE(parts_->journal.has("stream.start"));
  EXPECT_TRUE(recordingFolders().empty());
}

// Where the desktop has a dialog to choose the screen (the portal's), it comes before the countdown,
// which then counts down to the recording; refused there, the start ends with no countdown.
TEST_F(CaptureEngineTest, TheDesktopsDialogChoosesBeforeTheCountdown) {
  auto c = configuration();
  c.countdownSeconds = 3;
  parts_->failChoice = CaptureError::permissionDenied();
  const auto refused = engine_->start(c);
  ASSERT_FALSE(refused);
  EXPECT_EQ(*refused.error().captureError(), CaptureError::permissionDenied());
  EXPECT_TRUE(std::ranges::none_of(
      states(), [](const CaptureState& s) { return s.kind() == CaptureState::Kind::countdown; }));
  EXPECT_FALSE(parts_->journal.has("stream.filter"));
  EXPECT_TRUE(recordingFolders().empty());

  parts_->failChoice.reset();
  std::optional<std::expected<void, CaptureEngineError>> result;
  std::jthread starter([&] { result = engine_->start(c); });
  ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(3); }));
  EXPECT_EQ(parts_->journal.get().back(), "stream.choose");
  clock_.advanceSeconds(3);
  starter.join();
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE(engine_->cancel());
}

// A recording whose writer cannot be loaded is refused with the loader's sentence before the
// desktop's dialog or the countdown: nobody waits for a take that can never be written.
TEST_F(CaptureEngineTest, ARecordingThatCannotBeWrittenIsRefusedBeforeTheCountdown) {
  const std::string sentence =
      "Vexmara's part vexmara-media could not be loaded (it is not installed). Reinstall Vexmara.";
  engine_ = makeEngine([&](CaptureEngine::Environment& environment) {
    environment.loadWriters = [&]() -> std::expected<void, std::string> { return std::unexpected(sentence); };
  });
  auto c = configuration();
  c.countdownSeconds = 3;
  const auto refused = engine_->start(c);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), sentence);
  EXPECT_TRUE(std::ranges::none_of(
      states(), [](const CaptureState& s) { return s.kind() == CaptureState::Kind::countdown; }));
  EXPECT_FALSE(parts_->journal.has("stream.choose"));
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_TRUE(recordingFolders().empty());
}

TEST_F(CaptureEngineTest, WithoutCountdownGoesStraightToRecording) {
  startRecording();
  EXPECT_EQ(states(), std::vector{CaptureState::recording()});
  EXPECT_EQ(parts_->journal.get(), (std::vector<std::string>{"memory.start", "stream.choose", "stream.filter",
                                                             "stream.start", "stillFrames.start"}));
  EXPECT_EQ(engine_->captureSize(), (Size2{64, 48}));
  ASSERT_TRUE(engine_->recordingFolder());
  EXPECT_TRUE(fs::exists(*engine_->recordingFolder() / RecoveryStore::kMarkerFileName));
  EXPECT_EQ(engine_->recordingFolder()->filename(), engine_->recordingID().uuidString());
}

TEST_F(CaptureEngineTest, FrameIntervalFollowsTheFrameRate) {
  for (const auto& [fps, interval] : std::vector<std::pair<int, double>>{{0, 1}, {-5, 1}, {30, 1.0 / 30}}) {
    auto c = configuration();
    c.fps = fps;
    startRecording(c);
    EXPECT_DOUBLE_EQ(engine_->frameInterval(), interval) << fps;
    EXPECT_TRUE(engine_->cancel());
  }
}

// Cancelling the starting task and calling cancel() both end the countdown the same way.
TEST_F(CaptureEngineTest, CancellingDuringTheCountdownEndsIdleAndKeepsNothing) {
  for (const bool byTask : {true, false}) {
    SCOPED_TRACE(byTask ? "task" : "cancel()");
    parts_ = std::make_shared<testing::FakeParts>();
    parts_->clock = &clock_;
    engine_ = makeEngine();
    auto c = configuration();
    c.countdownSeconds = 3;
    std::optional<std::expected<void, CaptureEngineError>> result;
    std::jthread starter([&](std::stop_token stop) { result = engine_->start(c, stop); });
    ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(3); }));
    clock_.advanceSeconds(1);
    ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(2); }));
    if (byTask) {
      starter.request_stop();
    } else {
      EXPECT_TRUE(engine_->cancel());
    }
    starter.join();
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(result->error().isCancellation());
    EXPECT_EQ(engine_->state(), CaptureState::idle());
    EXPECT_EQ(states().back(), CaptureState::idle());
    EXPECT_TRUE(parts_->journal.has("memory.stop"));
    EXPECT_FALSE(parts_->journal.has("stream.filter"));
    EXPECT_TRUE(recordingFolders().empty());
    // A new start works after it.
    startRecording();
    EXPECT_TRUE(engine_->cancel());
  }
}

TEST_F(CaptureEngineTest, StartWhileNotIdleOrWithoutScreenAccessChangesNothing) {
  desktop_.setScreenReadable(false);
  auto refused = engine_->start(configuration());
  ASSERT_FALSE(refused);
  EXPECT_EQ(*refused.error().captureError(), CaptureError::permissionDenied());
  EXPECT_TRUE(states().empty());
  EXPECT_TRUE(parts_->journal.get().empty());

  desktop_.setScreenReadable(true);
  startRecording();
  const UUID id = engine_->recordingID();
  auto again = engine_->start(configuration());
  ASSERT_FALSE(again);
  EXPECT_EQ(*again.error().captureError(), CaptureError::alreadyRecording());
  EXPECT_EQ(engine_->recordingID(), id);
  EXPECT_EQ(engine_->state(), CaptureState::recording());
}

TEST_F(CaptureEngineTest, AnAreaTooSmallToRecordIsRefusedWithItsSizeAndNoLimitKeepsTheSourceSize) {
  parts_->filter.sourceRect = {0, 0, 1, 1};
  auto refused = engine_->start(configuration());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "Could not write the recording: the area to record is 0 × 0 pixels, smaller than 2 × 2");
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_TRUE(recordingFolders().empty());

  parts_->filter.sourceRect = {0, 0, 64, 48};
  auto unlimited = configuration();
  unlimited.maxDimension = 0;
  startRecording(unlimited);
  EXPECT_EQ(engine_->captureSize(), (Size2{64, 48}));
}

// Each failing step stops what started before it, newest first, and leaves no folder behind.
TEST_F(CaptureEngineTest, FailedStartTearsDownEverythingInReverseOrder) {
  struct Case {
    const char* name;
    std::function<void(testing::FakeParts&)> arrange;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"filter",
       [](auto& p) { p.failFilter = CaptureError::targetUnavailable(); },
       {"memory.start", "stream.choose", "stream.filter", "memory.stop"}},
      {"media",
       [](auto& p) { p.failMedia = CaptureError::writerFailed("mic input"); },
       {"memory.start", "stream.choose", "stream.filter", "media.start", "media.stop", "memory.stop"}},
      {"stream",
       [](auto& p) { p.failStream = CaptureError::writerFailed("stream"); },
       {"memory.start", "stream.choose", "stream.filter", "media.start", "stream.start", "stream.stop",
        "media.stop", "memory.stop"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    parts_ = std::make_shared<testing::FakeParts>();
    parts_->clock = &clock_;
    engine_ = makeEngine();
    test.arrange(*parts_);
    auto c = configuration();
    c.recordsMetadata = true;
    c.capturesMicrophone = true;
    c.countdownSeconds = 1;
    std::optional<std::expected<void, CaptureEngineError>> result;
    std::jthread starter([&] { result = engine_->start(c); });
    ASSERT_TRUE(eventually([&] { return engine_->state() == CaptureState::countdown(1); }));
    clock_.advanceSeconds(1);
    starter.join();
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(parts_->journal.get(), test.calls);
    EXPECT_EQ(engine_->state(), CaptureState::idle());
    EXPECT_FALSE(engine_->acceptsSamples());
    EXPECT_EQ(states().back(), CaptureState::idle());
    // The event recorder let go of the desktop's input.
    EXPECT_EQ(desktop_.liveMonitors(), 0u);
    EXPECT_TRUE(recordingFolders().empty());
    states_.clear();
  }
}

TEST_F(CaptureEngineTest, PauseAndResumeOnlyActInTheirStates) {
  engine_->pause();
  engine_->resume();
  EXPECT_TRUE(states().empty());
  startRecording();
  engine_->resume();
  engine_->pause();
  engine_->pause();
  engine_->resume();
  EXPECT_EQ(states(),
            (std::vector{CaptureState::recording(), CaptureState::paused(), CaptureState::recording()}));
  EXPECT_TRUE(parts_->journal.has("stream.resumeTiming"));
}

// Two pauses, the second starting while the time of the first is still counted, both leave the
// movie; frames offered while paused are refused.
TEST_F(CaptureEngineTest, PausesAreLeftOutOfTheRecordedDuration) {
  auto c = configuration();
  c.capturesMicrophone = true;
  startRecording(c);
  parts_->frames(clock_, 1);
  engine_->pause();
  EXPECT_FALSE(engine_->acceptsSamples());
  parts_->frames(clock_, 5);
  engine_->resume();
  parts_->frames(clock_, 1);
  engine_->pause();
  clock_.advanceSeconds(30);
  engine_->resume();
  parts_->frames(clock_, 1);
  EXPECT_NEAR(engine_->recordedDuration(), 3, 0.1);
  EXPECT_EQ(parts_->journal.get(),
            (std::vector<std::string>{"memory.start", "stream.choose", "stream.filter", "media.start",
                                      "stream.start", "stillFrames.start", "media.pause", "media.resume",
                                      "stream.resumeTiming", "media.pause", "media.resume",
                                      "stream.resumeTiming"}));
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_NEAR(result->duration, 3, 0.1);
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie);
  EXPECT_NEAR(movie->duration, 3, 0.15);
}

TEST_F(CaptureEngineTest, StopFillsTheTailJoinsAndHandsBackTheResult) {
  auto c = configuration();
  c.capturesMicrophone = true;
  c.capturesCamera = true;
  parts_->counts = {2, 5, 1};
  startRecording(c);
  const fs::path folder = *engine_->recordingFolder();
  parts_->mediaOutput = {folder / "microphone.mov", std::nullopt, clock_.seconds() + 0.2, std::nullopt};
  parts_->frames(clock_, 1);
  clock_.advanceSeconds(0.5);  // the screen stood still before the stop
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(parts_->acceptedAtTail, true);
  EXPECT_EQ(states(),
            (std::vector{CaptureState::recording(), CaptureState::finishing(), CaptureState::idle()}));
  const auto calls = parts_->journal.get();
  const auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  EXPECT_LT(at("stream.fillTail"), at("stillFrames.stop"));
  EXPECT_LT(at("stillFrames.stop"), at("stream.stop"));
  EXPECT_LT(at("stream.stop"), at("media.stop"));

  EXPECT_EQ(result->videoURL, folder / "recording.mov");
  EXPECT_NEAR(result->duration, 1.5, 0.05);
  EXPECT_EQ(result->fps, 30);
  EXPECT_EQ(result->captureSize, (Size2{64, 48}));
  EXPECT_EQ(result->microphoneURL, folder / "microphone.mov");
  EXPECT_FALSE(result->cameraURL);
  ASSERT_TRUE(result->microphoneOffset);
  EXPECT_NEAR(*result->microphoneOffset, 0.2, 1e-6);
  EXPECT_FALSE(result->cameraOffset);
  const CaptureHealth& health = result->metadata.health;
  EXPECT_EQ(health.droppedFrames, 2);
  EXPECT_EQ(health.memoryPressureEvents, 1);
  EXPECT_EQ(health.framesWritten, 30 + 16);  // the tail from 30/30 s to 45/30 s
  // The repeats written (the tail's), not those the stream says it made.
  EXPECT_EQ(health.repeatedFrames, 16);
  EXPECT_EQ(health.microphoneLost, false);
  EXPECT_EQ(health.cameraLost, true);
  EXPECT_FALSE(health.keyboardCaptured);
  EXPECT_TRUE(result->metadata.cursorSamples.empty());
  EXPECT_NEAR(result->metadata.duration, 1.5, 0.05);

  // The marker stays until the caller has kept what it needs of the movie.
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  EXPECT_FALSE(fs::exists(folder / RecoveryStore::kMetadataFileName));
  const auto movie = testing::probeMovie(result->videoURL);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_NEAR(movie->duration, 1.5, 0.1);
  EXPECT_EQ(engine_->recordedDuration(), 0);

  // Stop and cancel afterwards: the first is refused, the second only says idle again.
  EXPECT_EQ(*engine_->stop().error().captureError(), CaptureError::notRecording());
  EXPECT_TRUE(engine_->cancel());
  EXPECT_EQ(states().back(), CaptureState::idle());
  EXPECT_TRUE(fs::exists(result->videoURL));
}

// Faults of the devices and the disk are told as they come, once each, at the recorded time, and
// the health carries them: a microphone with a file keeps its time of loss, a camera without one
// recorded nothing, a full disk counts as the capture lost.
TEST_F(CaptureEngineTest, FaultsAreToldOnceEachAsTheyComeAndTheHealthCarriesThem) {
  std::vector<RecordingFault> told;
  engine_->onFault = [&](const RecordingFault& fault) { told.push_back(fault); };
  auto c = configuration();
  c.capturesMicrophone = true;
  c.capturesCamera = true;
  startRecording(c);
  const fs::path folder = *engine_->recordingFolder();
  parts_->mediaOutput = {folder / "microphone.mov", std::nullopt, clock_.seconds(), std::nullopt};
  ASSERT_TRUE(parts_->mediaFault);
  parts_->frames(clock_, 2);
  parts_->mediaFault(RecordingFault::Kind::microphoneLost);
  parts_->mediaFault(RecordingFault::Kind::microphoneLost);
  parts_->host->faultOccurred(RecordingFault::Kind::systemAudioLost);
  parts_->frames(clock_, 1);
  parts_->mediaFault(RecordingFault::Kind::cameraLost);
  parts_->mediaFault(RecordingFault::Kind::diskFull);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].kind, RecordingFault::Kind::microphoneLost);
  EXPECT_NEAR(told[0].at, 2, 0.05);
  EXPECT_EQ(told[1].kind, RecordingFault::Kind::systemAudioLost);
  EXPECT_EQ(told[2].kind, RecordingFault::Kind::cameraLost);
  EXPECT_NEAR(told[2].at, 3, 0.05);
  EXPECT_TRUE(told[3].endsRecording());
  EXPECT_FALSE(told[0].endsRecording());
  // The recording went on through the faults; its owner stops it.
  EXPECT_EQ(engine_->state(), CaptureState::recording());
  const CaptureHealth running = engine_->health();
  EXPECT_EQ(running.interruptions, 4);
  EXPECT_EQ(running.microphoneLost, true);

  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  const CaptureHealth& health = result->metadata.health;
  EXPECT_EQ(health.interruptions, 4);
  ASSERT_EQ(health.interruptedAt.size(), 4u);
  EXPECT_NEAR(health.interruptedAt[0], 2, 0.05);
  EXPECT_EQ(health.microphoneLost, true);
  ASSERT_TRUE(health.microphoneLostAt);
  EXPECT_NEAR(*health.microphoneLostAt, 2, 0.05);
  EXPECT_EQ(health.cameraLost, true);
  EXPECT_FALSE(health.cameraLostAt) << "a camera without a file recorded nothing";
  EXPECT_TRUE(health.captureLost);
  EXPECT_EQ(result->microphoneURL, folder / "microphone.mov");

  // The next recording starts with none told and a clean health.
  told.clear();
  startRecording(c);
  parts_->mediaFault(RecordingFault::Kind::microphoneLost);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(engine_->health().interruptions, 1);
}

// A portal whose pointer metadata never came: drawn into the pictures instead, told as the recording
// starts, and the recording says it has no track.
TEST_F(CaptureEngineTest, APointerDrawnInForWantOfItsTrackIsToldAtTheStart) {
  std::vector<RecordingFault> told;
  engine_->onFault = [&](const RecordingFault& fault) { told.push_back(fault); };
  auto c = configuration();
  c.recordsMetadata = true;
  desktop_.setPointerTrackFellBack(true);
  startRecording(c);
  parts_->frames(clock_, 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (RecordingFault{RecordingFault::Kind::pointerDrawnIn, 0}));
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->metadata.health.interruptions, 0);
  EXPECT_TRUE(result->metadata.cursorEmbedded);
}

// Without the input devices the recording goes on without clicks and keys: told once as it starts,
// no interruption, and the health says the keys were not captured.
TEST_F(CaptureEngineTest, InputThatCannotBeReadIsToldAtTheStartAndInterruptsNothing) {
  std::vector<RecordingFault> told;
  engine_->onFault = [&](const RecordingFault& fault) { told.push_back(fault); };
  auto c = configuration();
  c.recordsMetadata = true;
  desktop_.failMonitoring(DesktopError::extensionMissing("input devices"));
  startRecording(c);
  parts_->frames(clock_, 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (RecordingFault{RecordingFault::Kind::inputUnavailable, 0}));
  EXPECT_FALSE(told[0].endsRecording());
  EXPECT_EQ(engine_->state(), CaptureState::recording());
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->metadata.health.interruptions, 0);
  EXPECT_EQ(result->metadata.health.keyboardCaptured, false);
  EXPECT_TRUE(result->metadata.clicks.empty());

  // With them the start tells nothing.
  desktop_.failMonitoring(std::nullopt);
  told.clear();
  startRecording(c);
  parts_->frames(clock_, 1);
  EXPECT_TRUE(told.empty());
  result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->metadata.health.keyboardCaptured, true);
}

TEST_F(CaptureEngineTest, StopWhilePausedAddsNoTail) {
  startRecording();
  parts_->frames(clock_, 1);
  engine_->pause();
  clock_.advanceSeconds(2);
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(parts_->acceptedAtTail, false);
  EXPECT_NEAR(result->duration, 29.0 / 30, 0.01);
  EXPECT_EQ(result->metadata.health.framesWritten, 30);
}

// A disk that fills up while the last segment is written leaves nothing the stop can join: it says
// that the recording is kept and how to get it back, not the writer's "no segments", and the folder
// stays for the recovery.
TEST_F(CaptureEngineTest, AStopOnAFullDiskSaysTheRecordingIsKept) {
  startRecording();
  const fs::path folder = *engine_->recordingFolder();
  parts_->frames(clock_, 1);
  const auto result = testing::withFileSizeLimit(1, [&] {
    parts_->frames(clock_, 1);
    return engine_->stop();
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), CaptureEngineError(CaptureError::noRoomToFinish()).message());
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  EXPECT_TRUE(fs::exists(folder / "segment-000.mov"));
}

TEST_F(CaptureEngineTest, FailedStopEndsIdleAndKeepsTheRecordingForRecovery) {
  auto c = configuration();
  c.recordsMetadata = true;
  startRecording(c);
  const fs::path folder = *engine_->recordingFolder();
  // No frame ever came, so there is no segment to join: the screen gave nothing, which is what the
  // stop says, not the writer's "no segments".
  auto result = engine_->stop();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "The screen sent no picture, so nothing was recorded.");
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_EQ(states().back(), CaptureState::idle());
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  EXPECT_TRUE(fs::exists(folder / SegmentWriter::kManifestFileName));
  EXPECT_EQ(desktop_.liveMonitors(), 0u);
  // A new recording can start; the old folder stays where it is.
  startRecording();
  EXPECT_TRUE(engine_->cancel());
  EXPECT_TRUE(fs::exists(folder));
}

TEST_F(CaptureEngineTest, CancelIsRefusedWhileFinishing) {
  startRecording();
  parts_->frames(clock_, 0.5);
  std::optional<bool> cancelled;
  parts_->onStopStream = [&] { cancelled = engine_->cancel(); };
  auto result = engine_->stop();
  ASSERT_TRUE(result);
  EXPECT_EQ(cancelled, false);
  EXPECT_TRUE(fs::exists(result->videoURL));
}

TEST_F(CaptureEngineTest, CancelStopsEverythingAndDeletesTheFolder) {
  auto c = configuration();
  c.recordsMetadata = true;
  c.capturesCamera = true;
  startRecording(c);
  const fs::path folder = *engine_->recordingFolder();
  parts_->frames(clock_, 0.5);
  EXPECT_TRUE(engine_->cancel());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_TRUE(parts_->journal.has("media.stop"));
  EXPECT_TRUE(parts_->journal.has("stream.stop"));
  EXPECT_EQ(desktop_.liveMonitors(), 0u);
  EXPECT_EQ(engine_->recordedDuration(), 0);
}

TEST_F(CaptureEngineTest, LostStreamWhilePausedEndsTheRecordingButKeepsItsFolder) {
  auto c = configuration();
  c.recordsMetadata = true;
  c.capturesMicrophone = true;
  startRecording(c);
  const fs::path folder = *engine_->recordingFolder();
  parts_->frames(clock_, 1);
  engine_->pause();
  const double reached = engine_->recordedDuration();
  {
    std::lock_guard lock(parts_->mutex);
    static_cast<ScreenStreamHost*>(parts_->host)
        ->streamStopped(CaptureError::writerFailed("the display went away"));
  }
  EXPECT_EQ(engine_->state(), CaptureState::idle());
  EXPECT_FALSE(engine_->acceptsSamples());
  EXPECT_EQ(states().back(), CaptureState::idle());
  ASSERT_EQ(errors().size(), 1u);
  const CaptureHealth health = engine_->health();
  EXPECT_TRUE(health.captureLost);
  EXPECT_EQ(health.interruptions, 1);
  EXPECT_EQ(health.interruptedAt, std::vector{reached});
  // Nothing goes on recording: recorders, timers and the writer end; folder and marker stay.
  ASSERT_TRUE(eventually([&] { return parts_->journal.has("memory.stop"); }));
  EXPECT_TRUE(parts_->journal.has("media.stop"));
  EXPECT_TRUE(parts_->journal.has("stillFrames.stop"));
  EXPECT_TRUE(eventually([&] { return desktop_.liveMonitors() == 0; }));
  EXPECT_TRUE(fs::exists(folder / RecoveryStore::kMarkerFileName));
  const auto manifest = SegmentWriter::Manifest::load(folder / SegmentWriter::kManifestFileName);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->segments.size(), 1u);
  EXPECT_EQ(RecoveryStore::findRecoverable(folder_).size(), 1u);
  EXPECT_EQ(*engine_->stop().error().captureError(), CaptureError::notRecording());
  // cancel() throws the rest away.
  EXPECT_TRUE(engine_->cancel());
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(CaptureEngineTest, LostStreamWhileIdleOnlyReports) {
  startRecording();
  ScreenStreamHost* host;
  {
    std::lock_guard lock(parts_->mutex);
    host = parts_->host;
  }
  ASSERT_TRUE(engine_->cancel());
  states_.clear();
  // A late call from a stream thread, after the recording is gone, only reports.
  ASSERT_TRUE(host);
  host->streamStopped(CaptureError::writerFailed("late"));
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_TRUE(states().empty());
  EXPECT_EQ(engine_->health(), CaptureHealth());
}

TEST_F(CaptureEngineTest, DurationIsToldOnTheMainQueueFourTimesASecond) {
  std::vector<double> told;
  engine_->onDurationChange = [&](double d) { told.push_back(d); };
  startRecording();
  parts_->frames(clock_, 1);
  clock_.advanceSeconds(0.25);
  EXPECT_TRUE(mainQueue_.runUntil([&] { return !told.empty() && std::abs(told.back() - 29.0 / 30) < 0.01; },
                                  std::chrono::seconds(5)));
  EXPECT_TRUE(engine_->cancel());
}

}  // namespace
}  // namespace vx
