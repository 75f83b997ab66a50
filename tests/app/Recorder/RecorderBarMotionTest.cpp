// The recorder bar's rows by state and how the bar moves between them on its spring: what comes,
// what goes, from where and to where, on a clock the test moves.

#include <gtest/gtest.h>

#include <cmath>

#include "app/Recorder/RecorderBarMotion.h"
#include "app/Recorder/BarCrossfade.h"
#include "app/Recorder/RecorderBarRow.h"
#include "platform/dispatch/ManualClock.h"

namespace vx {
namespace recorder_bar_motion_tests {

using RecorderBarStates::spring;

RecorderBarInputs inputs(CaptureState state) {
  RecorderBarInputs in;
  in.captureState = state;
  return in;
}

TEST(RecorderBarRows, PartsByState) {
  struct Case {
    const char* name;
    RecorderBarInputs in;
    std::vector<BarPart> parts;
  };
  RecorderBarInputs agentPausedAsking = inputs(CaptureState::paused());
  agentPausedAsking.recordingStartedBy = "Claude";
  agentPausedAsking.confirmsDiscard = true;
  RecorderBarInputs agent = inputs(CaptureState::recording());
  agent.recordingStartedBy = "Claude";
  RecorderBarInputs hearing = inputs(CaptureState::recording());
  hearing.permissionStatus = {{Permission::microphone, PermissionStatus::granted}};
  hearing.recordingStartedBy = "Claude";
  RecorderBarInputs idleAsking = inputs(CaptureState::idle());
  idleAsking.confirmsDiscard = true;
  const std::vector<Case> cases = {
      {"idle", inputs(CaptureState::idle()), {BarPart::idleRow}},
      {"idle, the question left over", idleAsking, {BarPart::idleRow}},
      {"countdown", inputs(CaptureState::countdown(3)), {BarPart::countdownStrip}},
      {"recording",
       inputs(CaptureState::recording()),
       {BarPart::status, BarPart::divider, BarPart::recordingItems}},
      {"recording for an agent",
       agent,
       {BarPart::status, BarPart::startedBy, BarPart::divider, BarPart::recordingItems}},
      {"recording the microphone for an agent",
       hearing,
       {BarPart::status, BarPart::micLevel, BarPart::startedBy, BarPart::divider, BarPart::recordingItems}},
      {"paused",
       inputs(CaptureState::paused()),
       {BarPart::status, BarPart::paused, BarPart::divider, BarPart::recordingItems}},
      {"paused for an agent, asking",
       agentPausedAsking,
       {BarPart::status, BarPart::startedBy, BarPart::paused, BarPart::divider, BarPart::deleteQuestion}},
      {"finishing", inputs(CaptureState::finishing()), {BarPart::finishingStrip}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecorderBarRows::parts(RecorderBarStates::state(c.in)), c.parts) << c.name;
}

TEST(RecorderBarRows, PartsStandSideBySideWithTheirGapsAboutTheCentre) {
  const std::vector<BarPartWidth> recording = {{BarPart::status, 60},
                                               {BarPart::startedBy, 120},
                                               {BarPart::paused, 40},
                                               {BarPart::divider, 9},
                                               {BarPart::recordingItems, 174}};
  // 60 + 8 + 120 + 8 + 40 + 14 + 9 + 4 + 174 = 437, centred.
  const BarRow row = RecorderBarRows::arrange(recording);
  ASSERT_EQ(row.parts.size(), 5u);
  const std::vector<double> lefts = {-218.5, -150.5, -22.5, 31.5, 44.5};
  for (std::size_t i = 0; i < lefts.size(); ++i) EXPECT_DOUBLE_EQ(row.parts[i].x, lefts[i]) << i;
  EXPECT_DOUBLE_EQ(row.parts.back().x + row.parts.back().width, 218.5);
  EXPECT_DOUBLE_EQ(row.width, 437 + 2 * RecorderBarRows::kInsetX);

  // One part: no gap before it; a width that is no number counts as nothing.
  const std::vector<BarPartWidth> strip = {{BarPart::countdownStrip, 200}};
  EXPECT_EQ(RecorderBarRows::arrange(strip), (BarRow{{{BarPart::countdownStrip, -100, 200}}, 216}));
  const std::vector<BarPartWidth> broken = {{BarPart::finishingStrip, std::nan("")}};
  EXPECT_EQ(RecorderBarRows::arrange(broken), (BarRow{{{BarPart::finishingStrip, 0, 0}}, 16}));
}

BarRow row(std::vector<BarPartWidth> parts) { return RecorderBarRows::arrange(parts); }

const BarRow kIdle = row({{BarPart::idleRow, 400}});
const BarRow kCountdown = row({{BarPart::countdownStrip, 200}});
const BarRow kRecording = row({{BarPart::status, 60}, {BarPart::divider, 9}, {BarPart::recordingItems, 174}});
const BarRow kPaused = row(
    {{BarPart::status, 60}, {BarPart::paused, 40}, {BarPart::divider, 9}, {BarPart::recordingItems, 174}});

struct Seen {
  BarPart part;
  double x;
  double opacity;
  bool going = false;
};

// The frames at the clock's time, against the parts expected in their order.
void expectFrames(const RecorderBarMotion& motion, double now, const std::vector<Seen>& expected,
                  const std::string& when) {
  const std::vector<BarPartFrame> frames = motion.frames(now);
  ASSERT_EQ(frames.size(), expected.size()) << when;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].part, expected[i].part) << when << " #" << i;
    EXPECT_NEAR(frames[i].x, expected[i].x, 1e-9) << when << " #" << i;
    EXPECT_NEAR(frames[i].opacity, std::clamp(expected[i].opacity, 0.0, 1.0), 1e-9) << when << " #" << i;
    EXPECT_EQ(frames[i].going, expected[i].going) << when << " #" << i;
  }
}

TEST(RecorderBarMotion, ANewLayoutFadesInWhileTheOldFadesOutAndTheWidthFollows) {
  ManualClock clock;
  RecorderBarMotion motion;
  motion.moveTo(kIdle, false, clock.seconds(), true);
  // The first row is there at once.
  expectFrames(motion, clock.seconds(), {{BarPart::idleRow, -200, 1}}, "first");
  EXPECT_FALSE(motion.isMoving(clock.seconds()));

  const double start = clock.seconds();
  motion.moveTo(kCountdown, false, start, true);
  struct Row {
    double after;
    std::vector<Seen> seen;
    double width;
  };
  const double s = spring(0.1);
  const std::vector<Row> table = {
      {0, {{BarPart::countdownStrip, -100, 0}, {BarPart::idleRow, -200, 1, true}}, 416},
      {0.1, {{BarPart::countdownStrip, -100, s}, {BarPart::idleRow, -200, 1 - s, true}}, 416 - 200 * s},
      {RecorderBarStates::kBarSpringSeconds + 0.01, {{BarPart::countdownStrip, -100, 1}}, 216},
  };
  for (const Row& r : table) {
    clock.set(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(start + r.after)));
    const std::string when = "after " + std::to_string(r.after);
    expectFrames(motion, clock.seconds(), r.seen, when);
    EXPECT_NEAR(motion.width(clock.seconds()), r.width, 1e-6) << when;
  }
  EXPECT_FALSE(motion.isMoving(clock.seconds()));
  EXPECT_DOUBLE_EQ(motion.target().width, 216);
}

TEST(RecorderBarMotion, APartGoingWhileStillComingTurnsBackFromWhereItGot) {
  ManualClock clock;
  RecorderBarMotion motion;
  motion.moveTo(kIdle, false, clock.seconds(), true);
  const double start = clock.seconds();
  motion.moveTo(kCountdown, false, start, true);
  clock.advanceSeconds(0.1);
  const double turn = clock.seconds();
  const std::vector<BarPartFrame> before = motion.frames(turn);
  const double widthBefore = motion.width(turn);
  // Cancelled a tenth of a second in: the idle row comes back, the strip goes from where it was.
  motion.moveTo(kIdle, false, turn, true);
  const double s1 = spring(0.1);
  expectFrames(motion, turn, {{BarPart::idleRow, -200, 1 - s1}, {BarPart::countdownStrip, -100, s1, true}},
               "at the turn");
  EXPECT_DOUBLE_EQ(motion.width(turn), widthBefore);
  EXPECT_EQ(before.size(), 2u);

  clock.advanceSeconds(0.05);
  const double s2 = spring(0.05);
  expectFrames(
      motion, clock.seconds(),
      {{BarPart::idleRow, -200, (1 - s1) + s1 * s2}, {BarPart::countdownStrip, -100, s1 * (1 - s2), true}},
      "on the way back");
  clock.advanceSeconds(RecorderBarStates::kBarSpringSeconds);
  expectFrames(motion, clock.seconds(), {{BarPart::idleRow, -200, 1}}, "back");
  EXPECT_NEAR(motion.width(clock.seconds()), 416, 1e-9);

  // A part just arrived (still at nothing) that goes at once is not drawn at all.
  motion.moveTo(kCountdown, false, clock.seconds(), true);
  motion.moveTo(kIdle, false, clock.seconds(), true);
  expectFrames(motion, clock.seconds(), {{BarPart::idleRow, -200, 1}}, "at once back");
}

TEST(RecorderBarMotion, PausingSlidesThePartsThatStayAndBlendsTheLook) {
  ManualClock clock;
  RecorderBarMotion motion;
  motion.moveTo(kRecording, false, clock.seconds(), true);
  const double start = clock.seconds();
  motion.moveTo(kPaused, true, start, true);
  // Before: status at -130.5, divider at -56.5, items at -43.5; after: 24 further out, with
  // "Paused" at -86.5.
  ASSERT_DOUBLE_EQ(kRecording.parts[0].x, -130.5);
  ASSERT_DOUBLE_EQ(kPaused.parts[0].x, -154.5);
  clock.advanceSeconds(0.08);
  const double s = spring(0.08);
  expectFrames(motion, clock.seconds(),
               {{BarPart::status, -130.5 - 24 * s, 1},
                {BarPart::paused, -86.5, s},
                {BarPart::divider, -56.5 + 24 * s, 1},
                {BarPart::recordingItems, -43.5 + 24 * s, 1}},
               "pausing");
  EXPECT_NEAR(motion.pausedLook(clock.seconds()), std::clamp(s, 0.0, 1.0), 1e-9);
  EXPECT_TRUE(motion.isMoving(clock.seconds()));

  // Resumed halfway: "Paused" fades out where it is shown, the others slide back.
  const double turn = clock.seconds();
  const double look = motion.pausedLook(turn);
  motion.moveTo(kRecording, false, turn, true);
  clock.advanceSeconds(0.05);
  const double s2 = spring(0.05);
  expectFrames(motion, clock.seconds(),
               {{BarPart::status, (-130.5 - 24 * s) + 24 * s * s2, 1},
                {BarPart::divider, (-56.5 + 24 * s) - 24 * s * s2, 1},
                {BarPart::recordingItems, (-43.5 + 24 * s) - 24 * s * s2, 1},
                {BarPart::paused, -86.5, s * (1 - s2), true}},
               "resuming");
  EXPECT_NEAR(motion.pausedLook(clock.seconds()), look * (1 - s2), 1e-9);
  clock.advanceSeconds(1);
  EXPECT_FALSE(motion.isMoving(clock.seconds()));
  EXPECT_EQ(motion.pausedLook(clock.seconds()), 0);

  // Stopped while paused: the row fades out as it was, amber dot and all.
  motion.moveTo(kPaused, true, clock.seconds(), true);
  clock.advanceSeconds(1);
  motion.moveTo(kCountdown, std::nullopt, clock.seconds(), true);
  clock.advanceSeconds(0.1);
  EXPECT_EQ(motion.pausedLook(clock.seconds()), 1);
  EXPECT_EQ(motion.frames(clock.seconds()).size(), 5u);
}

TEST(RecorderBarMotion, WithoutAnimationAndForAnUnchangedTargetNothingRestarts) {
  ManualClock clock;
  RecorderBarMotion motion;
  motion.moveTo(kIdle, false, clock.seconds(), true);
  // Hidden: straight to the new row, nothing left fading.
  motion.moveTo(kPaused, true, clock.seconds(), false);
  expectFrames(motion, clock.seconds(),
               {{BarPart::status, -154.5, 1},
                {BarPart::paused, -86.5, 1},
                {BarPart::divider, -32.5, 1},
                {BarPart::recordingItems, -19.5, 1}},
               "hidden");
  EXPECT_EQ(motion.pausedLook(clock.seconds()), 1);
  EXPECT_FALSE(motion.isMoving(clock.seconds()));

  // The same row again (the time ticked) on the way leaves the spring where it was.
  motion.moveTo(kCountdown, false, clock.seconds(), true);
  clock.advanceSeconds(0.1);
  motion.moveTo(kCountdown, false, clock.seconds(), true);
  clock.advanceSeconds(0.05);
  const double s = spring(0.15);
  EXPECT_NEAR(motion.width(clock.seconds()), kPaused.width + (216 - kPaused.width) * s, 1e-9);
  EXPECT_NEAR(motion.frames(clock.seconds()).front().opacity, std::clamp(s, 0.0, 1.0), 1e-9);
}

// The going look is gone before the coming one shows: at no point of a change are both drawn.
TEST(BarCrossfadeTest, TheGoingLookIsGoneBeforeTheComingOneShows) {
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    const double going = BarCrossfade::shown(1 - t, true);
    const double coming = BarCrossfade::shown(t, false);
    EXPECT_FALSE(going > 0 && coming > 0) << t;
  }
  EXPECT_EQ(BarCrossfade::shown(1, true), 1);
  EXPECT_EQ(BarCrossfade::shown(1, false), 1);
  EXPECT_EQ(BarCrossfade::shown(0, false), 0);
  EXPECT_EQ(BarCrossfade::shown(-0.5, true), 0);
}

}  // namespace recorder_bar_motion_tests
}  // namespace vx
