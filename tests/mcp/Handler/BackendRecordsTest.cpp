// The records that cross the backend interface, and how a saved project is shown to an agent.
#include <gtest/gtest.h>

#include "mcp/Handler/ProjectRefResult.h"
#include "mcp/Handler/RecordRequest.h"
#include "mcp/Handler/RecorderPhase.h"
#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

TEST(BackendRecordsTest, RecorderPhasesReadBackByTheirExactNames) {
  EXPECT_EQ(enumFromRaw<RecorderPhase>("finishing"), RecorderPhase::finishing);
  EXPECT_EQ(enumFromRaw<RecorderPhase>("Finishing"), std::nullopt);
  EXPECT_EQ(allCases<RecorderPhase>().back(), RecorderPhase::finishing);
  EXPECT_EQ(std::hash<RecorderPhase>{}(RecorderPhase::paused), std::hash<std::string_view>{}("paused"));
}

TEST(BackendRecordsTest, RequestsCompareTargetsByCaseAndDataAndFlagsByPresence) {
  RecordRequest absent;
  absent.target = RecordRequest::Display{"display-1"};
  RecordRequest off = absent;
  off.microphone = false;
  EXPECT_NE(absent, off);
  const RecordRequest::Target area = RecordRequest::Area{"display-1", 0, 0, 100, 100};
  EXPECT_EQ(area, (RecordRequest::Target{RecordRequest::Area{"display-1", 0.0, -0.0, 100, 100}}));
  EXPECT_NE(area, RecordRequest::Target{RecordRequest::Display{"display-1"}});
}

TEST(BackendRecordsTest, ARefShowsItsDateToTheWholeSecondInUTC) {
  const Date created = *ISODate::parse("2026-03-04T09:15:00.750Z");
  const ProjectRef ref{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "Demo", "/p/Demo.vexmara", 12.34, created};
  EXPECT_EQ(ProjectRefResult::json(ref), JSONValue::object({{"project_id", ref.id},
                                                            {"name", "Demo"},
                                                            {"path", "/p/Demo.vexmara"},
                                                            {"duration", 12.34},
                                                            {"created", "2026-03-04T09:15:00Z"}}));
  EXPECT_EQ(summaryOf(ProjectRefResult::refResult(ref)), "Saved Demo (12.3 s). Auto Polish has run.");
}

// A take that lost a track answers with it, in the summary and beside the ref's fields.
TEST(BackendRecordsTest, ATakesRefSaysWhatTheRecordingLost) {
  ProjectRef ref{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "Demo", "/p/Demo.vexmara", 1.04,
                 *ISODate::parse("2026-03-04T09:15:00Z")};
  ref.warning = "The microphone was on but recorded nothing.";
  const JSONValue result = ProjectRefResult::refResult(ref);
  EXPECT_EQ(summaryOf(result),
            "Saved Demo (1.0 s). Auto Polish has run. The microphone was on but recorded nothing.");
  const JSONValue* content = result["structuredContent"];
  ASSERT_TRUE(content && (*content)["warning"]);
  EXPECT_EQ(*(*content)["warning"]->asString(), *ref.warning);
  EXPECT_EQ(*(*content)["project_id"]->asString(), ref.id);
}

}  // namespace
}  // namespace vx::testing
