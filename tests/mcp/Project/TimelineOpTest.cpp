#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "mcp/Project/ProjectActions.h"
#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx::TimelineOpTests {
namespace {

JSONValue parsed(std::string_view text) { return *JSONValue::parse(text); }

TEST(TimelineOpRead, ReadsEachOperation) {
  const std::vector<std::pair<std::string, TimelineOp>> table = {
      {R"({"op": "trim", "start": 1, "end": 2.5})", TimelineOp::trim(1, 2.5)},
      {R"({"op": "cut", "start": 0, "end": 3, "extra": true})", TimelineOp::cut(0, 3)},
      {R"({"op": "speed", "start": 1, "end": 2, "rate": 2})", TimelineOp::speed(1, 2, 2)},
      {R"({"op": "split", "time": 4})", TimelineOp::split(4)},
      {R"({"op": "mute", "muted": false, "track": "music"})", TimelineOp::mute(AudioRole::music, false)},
      {R"({"op": "volume", "track": "microphone", "level": 0.5})",
       TimelineOp::volume(AudioRole::microphone, 0.5)},
  };
  for (const auto& [arguments, op] : table) {
    const auto read = ProjectActions::timelineOp(parsed(arguments));
    ASSERT_TRUE(read) << arguments << ": " << read.error().message;
    EXPECT_EQ(*read, op) << arguments;
  }
}

TEST(TimelineOpRead, NamesTheFirstMissingArgument) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {R"({})", "op must be trim, cut, speed, split, mute or volume."},
      {R"({"op": 3})", "op must be trim, cut, speed, split, mute or volume."},
      {R"({"op": "Trim"})", "op must be trim, cut, speed, split, mute or volume."},
      {R"({"op": "trim", "start": 1})", R"(trim needs "end".)"},
      {R"({"op": "cut", "end": 1})", R"(cut needs "start".)"},
      {R"({"op": "speed", "start": 1, "end": "2", "rate": 2})", R"(speed needs "end".)"},
      {R"({"op": "speed", "start": 1, "end": 2})", R"(speed needs "rate".)"},
      {R"({"op": "split", "time": null})", R"(split needs "time".)"},
      {R"({"op": "mute"})", R"(mute needs "muted".)"},
      {R"({"op": "mute", "muted": 1, "track": "music"})", R"(mute needs "muted".)"},
      {R"({"op": "mute", "muted": true})", "track must be microphone, system, voiceover, music or camera."},
      {R"({"op": "volume", "level": 1, "track": "Music"})",
       "track must be microphone, system, voiceover, music or camera."},
      {R"({"op": "volume", "track": "music"})", R"(volume needs "level".)"},
  };
  for (const auto& [arguments, message] : table) {
    const auto read = ProjectActions::timelineOp(parsed(arguments));
    ASSERT_FALSE(read) << arguments;
    EXPECT_EQ(read.error().code, MCPErrorCode::invalidArguments);
    EXPECT_EQ(read.error().message, message) << arguments;
  }
}

struct Applied {
  TimelineOp op;
  double duration;  // of the timeline afterwards
};

TEST(TimelineOpApply, ChangesTheTimeline) {
  const std::vector<Applied> table = {
      {TimelineOp::trim(2, 5), 3},          {TimelineOp::trim(0, 10), 10},
      {TimelineOp::trim(0, 10.0005), 10},   {TimelineOp::cut(2, 5), 7},
      {TimelineOp::cut(9.9, 10.0005), 9.9}, {TimelineOp::speed(2, 4, 2), 9},
      {TimelineOp::speed(2, 4, 0.5), 12},   {TimelineOp::speed(2, 4, 0.25), 16},
      {TimelineOp::speed(0, 10, 16), 2.5},  // a clip plays at most 4 times normal speed
      {TimelineOp::split(0.001), 10},
  };
  for (const Applied& row : table) {
    DemoProject project = testing::spokenProject();
    const auto applied = ProjectActions::apply(row.op, project);
    ASSERT_TRUE(applied) << applied.error().message;
    EXPECT_NEAR(project.duration(), row.duration, 1e-6) << row.op.value.index();
  }
}

TEST(TimelineOpApply, TrimKeepsTheChosenRangeFromZero) {
  DemoProject project = testing::spokenProject();
  ASSERT_TRUE(ProjectActions::apply(TimelineOp::trim(2, 5), project));
  ASSERT_EQ(project.timeline.clips.size(), 1u);
  EXPECT_DOUBLE_EQ(project.timeline.clips[0].start, 0);
  EXPECT_DOUBLE_EQ(project.timeline.clips[0].sourceStart, 2);
}

TEST(TimelineOpApply, SplitMuteAndVolume) {
  DemoProject project = testing::spokenProject();
  ASSERT_TRUE(ProjectActions::apply(TimelineOp::split(4), project));
  EXPECT_EQ(project.timeline.clips.size(), 2u);
  ASSERT_TRUE(ProjectActions::apply(TimelineOp::mute(AudioRole::music, true), project));
  EXPECT_TRUE(project.audioTracks[1].isMuted);
  EXPECT_FALSE(project.audioTracks[0].isMuted);
  ASSERT_TRUE(ProjectActions::apply(TimelineOp::volume(AudioRole::microphone, 2), project));
  EXPECT_EQ(project.audioTracks[0].gain, 2);
  ASSERT_TRUE(ProjectActions::apply(TimelineOp::volume(AudioRole::microphone, 0), project));
  EXPECT_EQ(project.audioTracks[0].gain, 0);
}

struct Refused {
  TimelineOp op;
  MCPErrorCode code;
  std::string message;
};

TEST(TimelineOpApply, RefusalsChangeNothing) {
  const std::string tooShort =
      "That would leave less than 0.1 s of video. Keep a longer part of the timeline.";
  const std::vector<Refused> table = {
      {TimelineOp::trim(5, 5), MCPErrorCode::invalidArguments, "end must be after start."},
      {TimelineOp::cut(-1, 5), MCPErrorCode::invalidArguments,
       "The video is 10.0 s long; start -1.0 is before its start (0)."},
      {TimelineOp::trim(-5, 1e9), MCPErrorCode::invalidArguments,
       "The video is 10.0 s long; start -5.0 is before its start and end 1000000000.0 is past its end."},
      {TimelineOp::cut(6, 5), MCPErrorCode::invalidArguments, "end must be after start."},
      {TimelineOp::cut(2, 10.01), MCPErrorCode::invalidArguments,
       "The video is 10.0 s long; 10.01 is past the end."},
      {TimelineOp::trim(2, 12), MCPErrorCode::invalidArguments,
       "The video is 10.0 s long; 12.0 is past the end."},
      {TimelineOp::speed(2, 40, 20), MCPErrorCode::invalidArguments, "rate must be 0.25–16."},
      {TimelineOp::speed(2, 4, 0.2), MCPErrorCode::invalidArguments, "rate must be 0.25–16."},
      {TimelineOp::split(0), MCPErrorCode::invalidArguments, "time must be inside the video."},
      {TimelineOp::split(10), MCPErrorCode::invalidArguments, "time must be inside the video."},
      {TimelineOp::split(-2), MCPErrorCode::invalidArguments, "time must be inside the video."},
      {TimelineOp::volume(AudioRole::microphone, 2.01), MCPErrorCode::invalidArguments, "level must be 0–2."},
      {TimelineOp::volume(AudioRole::microphone, -0.1), MCPErrorCode::invalidArguments, "level must be 0–2."},
      {TimelineOp::volume(AudioRole::system, 5), MCPErrorCode::notFound, "This project has no system track."},
      {TimelineOp::mute(AudioRole::voiceover, true), MCPErrorCode::notFound,
       "This project has no voiceover track."},
      {TimelineOp::cut(0, 9.95), MCPErrorCode::invalidArguments, tooShort},
      {TimelineOp::cut(0, 10), MCPErrorCode::invalidArguments, tooShort},
      {TimelineOp::trim(3, 3.05), MCPErrorCode::invalidArguments, tooShort},
  };
  testing::inEachLocale([&] {
    for (const Refused& row : table) {
      SCOPED_TRACE(row.message);
      const DemoProject before = testing::spokenProject();
      DemoProject project = before;
      const auto applied = ProjectActions::apply(row.op, project);
      ASSERT_FALSE(applied);
      EXPECT_EQ(applied.error().code, row.code);
      EXPECT_EQ(applied.error().message, row.message);
      EXPECT_EQ(project, before);
    }
  });
}

TEST(TimelineOpRange, ChecksStartEndAndTheTimelinesEnd) {
  const DemoProject project = testing::projectWith(testing::continuousClips({30.2}));
  testing::inEachLocale([&] {
    auto checked = ProjectActions::range(45, 46, project);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, "The video is 30.2 s long; 46.0 is past the end.");
    checked = ProjectActions::range(1, 45, project);
    EXPECT_EQ(checked.error().message, "The video is 30.2 s long; 45.0 is past the end.");
    checked = ProjectActions::range(1, 30.25, project);
    EXPECT_EQ(checked.error().message, "The video is 30.2 s long; 30.25 is past the end.");
  });
  const auto kept = ProjectActions::range(1.5, 30.2005, project);
  ASSERT_TRUE(kept);
  EXPECT_DOUBLE_EQ(kept->start, 1.5);
  EXPECT_DOUBLE_EQ(kept->duration, 28.7005);
}

}  // namespace
}  // namespace vx::TimelineOpTests
