// The agent backend's rules as tables: the status object, target resolution and its messages, the
// start's check order, the settings a start runs with and puts back, the start's wait, and export
// progress texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Agent/AgentExportProgress.h"
#include "app/Agent/AgentStart.h"
#include "app/Agent/AgentStatus.h"
#include "app/Agent/AgentTargets.h"
#include "core/Util/RegionMath.h"

namespace vx::agent_tables_tests {

TEST(AgentStatus, ReportsEveryPermissionThePhaseAndTheOpenProject) {
  AgentStatus::Facts facts;
  facts.version = AgentStatus::version("");
  facts.permissions = {{Permission::screenRecording, PermissionStatus::granted},
                       {Permission::camera, PermissionStatus::denied}};
  facts.captureState = CaptureState::countdown(3);
  const JSONValue status = AgentStatus::object(facts);
  EXPECT_EQ(*status.data(),
            "{\"mcp_enabled\":true,\"open_project\":null,\"permissions\":{\"accessibility\":"
            "\"notDetermined\",\"camera\":\"denied\",\"microphone\":\"notDetermined\","
            "\"screenRecording\":\"granted\"},\"recorder\":\"countdown\",\"version\":\"dev\"}");
  facts.openProject = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  facts.captureState = CaptureState::paused();
  facts.mcpEnabled = false;
  facts.version = AgentStatus::version("1.2.0");
  const JSONValue later = AgentStatus::object(facts);
  EXPECT_EQ(*(*later["open_project"]).asString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(*(*later["recorder"]).asString(), "paused");
  EXPECT_EQ(*(*later["version"]).asString(), "1.2.0");
  EXPECT_EQ(*(*later["mcp_enabled"]).asBool(), false);
}

struct TargetCase {
  const char* what;
  RecordRequest::Target target;
  std::optional<CaptureTarget> expected;
  MCPErrorCode code = MCPErrorCode::failed;
  std::string message;
};

TEST(AgentTargets, FindsSourcesByKindAndIdAndSaysWhatIsMissing) {
  const std::vector<CaptureSource> sources = {
      {"display-1",
       CaptureSource::Kind::display,
       "Main",
       std::nullopt,
       {1920, 1080},
       CaptureTarget::display(1)},
      {"window-4512",
       CaptureSource::Kind::window,
       "Notes",
       std::nullopt,
       {800, 600},
       CaptureTarget::window(4512)},
      // A display source whose target is no display (as a broken listing might give).
      {"display-9", CaptureSource::Kind::display, "Odd", std::nullopt, {100, 100}, CaptureTarget::window(9)},
  };
  AgentTargets::Desktop desktop{
      .sources = sources,
      .isRunning = [](const std::string& id) { return id == "firefox"; },
      .scale = [](std::uint32_t id) -> std::optional<double> {
        if (id == 1) return 1.0;
        return std::nullopt;
      },
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<TargetCase> cases = {
      {"bare window id", RecordRequest::Window{"4512"}, CaptureTarget::window(4512), MCPErrorCode::failed,
       ""},
      {"full window id", RecordRequest::Window{"window-4512"}, CaptureTarget::window(4512),
       MCPErrorCode::failed, ""},
      {"display id for a window", RecordRequest::Window{"1"}, std::nullopt, MCPErrorCode::notFound,
       "No window \"1\". Call list_sources for ids."},
      {"display", RecordRequest::Display{"display-1"}, CaptureTarget::display(1), MCPErrorCode::failed, ""},
      {"missing display", RecordRequest::Display{"7"}, std::nullopt, MCPErrorCode::notFound,
       "No display \"7\". Call list_sources for ids."},
      {"running app", RecordRequest::App{"firefox"}, CaptureTarget::application("firefox"),
       MCPErrorCode::failed, ""},
      {"app not running", RecordRequest::App{"gimp"}, std::nullopt, MCPErrorCode::notFound,
       "gimp isn't running."},
      {"area snapped", RecordRequest::Area{"1", 10.4, 20.6, 100.2, 50},
       CaptureTarget::region(1, RegionMath::aligned({10.4, 20.6, 100.2, 50}, 1)), MCPErrorCode::failed, ""},
      {"area clipped to its display", RecordRequest::Area{"1", 1800, 1000, 500, 500},
       CaptureTarget::region(1, RegionMath::aligned({1800, 1000, 120, 80}, 1)), MCPErrorCode::failed, ""},
      {"area off its display", RecordRequest::Area{"1", 5000, 10, 100, 100}, std::nullopt,
       MCPErrorCode::invalidArguments, ""},
      {"area not finite", RecordRequest::Area{"1", nan, 0, 100, 100}, std::nullopt,
       MCPErrorCode::invalidArguments, ""},
      {"area on a display without a display target", RecordRequest::Area{"9", 0, 0, 10, 10}, std::nullopt,
       MCPErrorCode::notFound, "No display \"9\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto resolved = AgentTargets::resolve(c.target, desktop);
    if (c.expected) {
      ASSERT_TRUE(resolved) << resolved.error().message;
      EXPECT_EQ(*resolved, *c.expected);
      continue;
    }
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(resolved.error().message, c.message);
    }
  }
  EXPECT_EQ(AgentTargets::countdownDisplay(CaptureTarget::region(3, {0, 0, 5, 5})), 3u);
  EXPECT_EQ(AgentTargets::countdownDisplay(CaptureTarget::window(3)), std::nullopt);
}

TEST(AgentTargets, AnAreaOnAnUnreportedScreenSnapsAtScaleTwo) {
  const std::vector<CaptureSource> sources = {{"display-2",
                                               CaptureSource::Kind::display,
                                               "Side",
                                               std::nullopt,
                                               {1000, 1000},
                                               CaptureTarget::display(2)}};
  AgentTargets::Desktop desktop{
      .sources = sources, .isRunning = {}, .scale = [](std::uint32_t) { return std::optional<double>(); }};
  const auto resolved = AgentTargets::resolve(RecordRequest::Area{"display-2", 10.3, 10.3, 10, 10}, desktop);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, CaptureTarget::region(2, RegionMath::aligned({10.3, 10.3, 10, 10}, 2)));
  EXPECT_NE(*resolved, CaptureTarget::region(2, RegionMath::aligned({10.3, 10.3, 10, 10}, 1)));
}

TEST(AgentStart, ChecksInOrderAndTheFirstFailureWins) {
  using P = Permission;
  using S = PermissionStatus;
  RecordRequest withDevices;
  withDevices.microphone = true;
  withDevices.camera = true;
  RecordRequest without;
  without.microphone = false;
  struct Case {
    const char* what;
    std::map<Permission, PermissionStatus> permissions;
    CaptureState state;
    RecordRequest request;
    std::optional<std::string> message;
    std::set<Permission> missing = {};
  };
  const std::vector<Case> cases = {
      {"nothing granted, busy", {}, CaptureState::recording(), withDevices, AgentStart::kScreenPermission},
      {"busy before the microphone",
       {{P::screenRecording, S::granted}},
       CaptureState::countdown(2),
       withDevices,
       AgentStart::kBusy},
      {"microphone asked",
       {{P::screenRecording, S::granted}},
       CaptureState::idle(),
       withDevices,
       AgentStart::kMicrophonePermission},
      {"camera asked",
       {{P::screenRecording, S::granted}, {P::microphone, S::granted}},
       CaptureState::idle(),
       withDevices,
       AgentStart::kCameraPermission},
      // What is true: no permission would give a device the computer does not have.
      {"camera asked, none found",
       {{P::screenRecording, S::granted}, {P::microphone, S::granted}, {P::camera, S::denied}},
       CaptureState::idle(),
       withDevices,
       AgentStart::kNoCamera,
       {P::camera}},
      {"microphone asked, none found",
       {{P::screenRecording, S::granted}},
       CaptureState::idle(),
       withDevices,
       AgentStart::kNoMicrophone,
       {P::microphone}},
      {"microphone false needs no permission",
       {{P::screenRecording, S::granted}, {P::microphone, S::denied}},
       CaptureState::idle(),
       without,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refused = AgentStart::check(c.permissions, c.state, c.request, c.missing);
    ASSERT_EQ(refused.has_value(), c.message.has_value());
    if (refused) {
      EXPECT_EQ(refused->message, *c.message);
    }
  }
  EXPECT_EQ(std::string(AgentStart::kScreenPermission).find("System Settings"), std::string::npos);
}

TEST(AgentStart, TheRequestShapesOneStartAndTheUsersChoicesComeBackButTheAspect) {
  RecordSettings user;
  user.capturesMicrophone = false;
  user.capturesSystemAudio = true;
  user.capturesCamera = true;
  user.countdown = 5;
  user.aspectLock = AspectLock::free;
  RecordRequest request;
  request.microphone = true;
  request.countdown = 0;
  const RecordSettings during = AgentStart::applied(user, request);
  EXPECT_TRUE(during.capturesMicrophone);
  EXPECT_TRUE(during.capturesSystemAudio);  // not given: the user's
  EXPECT_TRUE(during.capturesCamera);
  EXPECT_EQ(during.countdown, 0);
  RecordSettings afterStart = during;
  afterStart.aspectLock = AspectLock::square;  // what the recorder stored for the agent
  const RecordSettings back = AgentStart::restored(afterStart, user, request);
  RecordSettings expected = user;
  expected.aspectLock = AspectLock::square;
  EXPECT_EQ(back, expected);
}

TEST(AgentStart, TheWaitEndsOnRecordingOnAnErrorAtIdleOnAReturnToIdleOrAtTheDeadline) {
  using O = AgentStart::Outcome;
  {
    AgentStart::Wait wait;
    EXPECT_EQ(AgentStart::look(wait, CaptureState::idle(), std::nullopt, 0, 18), O::waiting);
    EXPECT_EQ(AgentStart::look(wait, CaptureState::idle(), std::string(), 1, 18),
              O::waiting);  // empty: no error
    EXPECT_EQ(AgentStart::look(wait, CaptureState::countdown(3), std::nullopt, 2, 18), O::waiting);
    EXPECT_EQ(AgentStart::look(wait, CaptureState::idle(), std::nullopt, 3, 18), O::ended);
  }
  {
    AgentStart::Wait wait;
    EXPECT_EQ(AgentStart::look(wait, CaptureState::idle(), std::string("No display."), 0, 18), O::ended);
    EXPECT_EQ(AgentStart::look(wait, CaptureState::recording(), std::string("late"), 30, 18), O::recording);
    EXPECT_EQ(AgentStart::look(wait, CaptureState::countdown(1), std::nullopt, 18, 18), O::timedOut);
  }
}

TEST(AgentExportProgress, CutsThePercentage) {
  struct Case {
    std::int64_t written, total;
    double fraction;
    const char* message;
  };
  for (const Case c : {Case{429, 1000, 0.429, "Exporting 42%"}, Case{999, 1000, 0.999, "Exporting 99%"},
                       Case{0, 0, 0, "Exporting 0%"}, Case{5, 0, 0, "Exporting 0%"},
                       Case{1000, 1000, 1, "Exporting 100%"}}) {
    const auto report = AgentExportProgress::of({c.written, c.total, "Rendering"});
    EXPECT_DOUBLE_EQ(report.fraction, c.fraction);
    EXPECT_EQ(report.message, c.message);
  }
}

}  // namespace vx::agent_tables_tests
