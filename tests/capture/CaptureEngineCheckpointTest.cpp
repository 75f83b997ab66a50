// The "events.json" checkpoints of a running recording: when they are due, how the events move onto
// the movie's timeline, and the timer through the engine on virtual time.
#include <gtest/gtest.h>

#include <thread>

#include "capture/MediaOffsets.h"
#include "capture/MetadataCheckpoint.h"
#include "capture/RecoveryStore.h"
#include "core/Util/AtomicFile.h"
#include "support/CaptureEngineFakes.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(CheckpointThrottle, SpacesCheckpointsByRecordedTime) {
  struct Case {
    double last, duration;
    bool due;
  };
  const Case cases[] = {
      {0, 0.5, true},                             // the first checkpoint whatever the duration
      {100, 109.9, false},   {100, 110, true},    // every interval up to 200 s
      {600, 631.5, false},   {600, 631.6, true},  // a twentieth beyond
      {2000, 2059.9, false}, {2000, 2060, true},  // never more than a minute apart
      {50, 50, false},                            // paused: nothing moved
  };
  for (const auto& c : cases) {
    const CheckpointThrottle throttle{10, c.last};
    EXPECT_EQ(throttle.isDue(c.duration), c.due) << c.last << " → " << c.duration;
  }
}

TEST(MetadataSnapshot, TimeOffsetIsHowLongTheEventsRanBeforeTheFirstFrame) {
  EXPECT_NEAR(MetadataSnapshot::timeOffset(100.4, 100.0), 0.4, 1e-9);
  EXPECT_EQ(MetadataSnapshot::timeOffset(99.0, 100.0), 0);
  EXPECT_EQ(MetadataSnapshot::timeOffset(std::nullopt, 100.0), 0);
}

using CaptureEngineCheckpointTest = testing::EngineFixture;

TEST_F(CaptureEngineCheckpointTest, WrittenOnceFramesComeAndNotWhilePaused) {
  // Writers whose newest frames wait a while for the disk, as an encoder's backlog and an open
  // fragment do; checkpoints ten seconds apart, so that the second of frames below is written whole.
  engine_ = makeEngine([](CaptureEngine::Environment& e) {
    e.writer.makeWriter = testing::WaitingMovieWriter::factory(std::make_shared<std::atomic<std::int64_t>>(4));
    e.checkpointInterval = std::chrono::seconds(10);
  });
  auto c = configuration();
  c.recordsMetadata = true;
  startRecording(c);
  const fs::path file = *engine_->recordingFolder() / RecoveryStore::kMetadataFileName;

  // The pointer's timer and the checkpoint timer wait on the clock. Once both wait again after it
  // has moved, the checkpoint's fire is on its queue, and once that queue is empty it has run.
  constexpr int kTimers = 2;
  const auto fired = [&] {
    ASSERT_TRUE(clock_.waitForSleepers(kTimers));
    engine_->checkpointQueue().sync([] {});
  };
  ASSERT_TRUE(clock_.waitForSleepers(kTimers));

  // No frame yet: no checkpoint, however long the wait.
  clock_.advanceSeconds(20);
  fired();
  EXPECT_FALSE(fs::exists(file));

  parts_->frames(clock_, 1);
  clock_.advanceSeconds(10);
  ASSERT_TRUE(eventually([&] { return fs::exists(file); }));
  const auto text = AtomicFile::read(file);
  ASSERT_TRUE(text);
  const auto checkpoint = decodeJSON<RecordingMetadata>(*text);
  ASSERT_TRUE(checkpoint) << checkpoint.error().message();
  EXPECT_NEAR(checkpoint->duration, 29.0 / 30, 0.01);
  EXPECT_EQ(checkpoint->captureSize, (Size2{64, 48}));
  EXPECT_EQ(checkpoint->scaleFactor, 1);
  EXPECT_FALSE(checkpoint->cursorSamples.empty());
  EXPECT_FALSE(checkpoint->rawCursorSamples);
  EXPECT_TRUE(checkpoint->micLevels.empty());
  // The health so far goes with the events: the frames on the disk by then, which a recovery after
  // a kill finds again, not the newest ones that a kill would lose.
  EXPECT_EQ(checkpoint->health.framesWritten, 30 - 4);
  EXPECT_EQ(checkpoint->health.interruptions, 0);

  // A minute of pause writes nothing.
  engine_->pause();
  for (int i = 0; i < 6; ++i) {
    clock_.advanceSeconds(10);
    fired();
  }
  EXPECT_EQ(AtomicFile::read(file), text);

  // Stop leaves the last checkpoint in the folder.
  engine_->resume();
  parts_->frames(clock_, 0.5);
  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(result->metadata.health.keyboardCaptured, true);
}

TEST_F(CaptureEngineCheckpointTest, KeepsWhereTheMicrophoneBeganBesideTheEvents) {
  auto c = configuration();
  c.recordsMetadata = true;
  c.capturesMicrophone = true;
  parts_->mediaOutput.microphoneURL = folder_ / "microphone.m4a";
  parts_->mediaOutput.microphoneStartHostTime = 1000.25;
  startRecording(c);
  const fs::path file = *engine_->recordingFolder() / MediaOffsets::kFileName;
  ASSERT_TRUE(clock_.waitForSleepers(2));
  // Kept within the movies' fragments' cadence of the first frame, so that a take killed in its first
  // seconds comes back in step too.
  parts_->frames(clock_, 1);
  ASSERT_TRUE(eventually([&] { return fs::exists(file); }));
  const auto text = AtomicFile::read(file);
  ASSERT_TRUE(text);

  auto result = engine_->stop();
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_TRUE(result->microphoneOffset);
  // What a recovery reads is what the stop itself gives.
  const MediaOffsets kept = MediaOffsets::fromJSON(*text);
  ASSERT_TRUE(kept.microphone);
  EXPECT_NEAR(*kept.microphone, *result->microphoneOffset, 1e-6);
  EXPECT_FALSE(kept.camera);
}

TEST(MediaOffsets, ReadsOnlyBelievableOffsets) {
  struct Case {
    std::string_view text;
    MediaOffsets read;
  };
  const Case cases[] = {
      {R"({"microphone":-0.3,"camera":0.12})", {-0.3, 0.12}},
      {R"({"microphone":0.5})", {0.5, std::nullopt}},
      {R"({"microphone":1e308,"camera":-61})", {}},  // beyond any device's lag
      {R"({"microphone":"soon"})", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaOffsets::fromJSON(c.text), c.read) << c.text;
  const MediaOffsets both{-0.3, 0.12};
  EXPECT_EQ(MediaOffsets::fromJSON(both.toJSON()), both);
}

}  // namespace
}  // namespace vx
