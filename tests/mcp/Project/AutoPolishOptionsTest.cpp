#include "mcp/Project/AutoPolishOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/Project/ProjectActions.h"
#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx::AutoPolishOptionsTests {
namespace {

JSONValue parsed(std::string_view text) { return *JSONValue::parse(text); }

TEST(AutoPolishOptionsSettings, NamedSwitchesOverTheDefaults) {
  DirectorSettings noZoom = DirectorSettings::defaults();
  noZoom.smartZoom = false;
  DirectorSettings captionsAndSilence = DirectorSettings::defaults();
  captionsAndSilence.captions = true;
  captionsAndSilence.removeSilence = true;
  const std::vector<std::pair<std::string, DirectorSettings>> table = {
      {"{}", DirectorSettings::defaults()},
      {"null", DirectorSettings::defaults()},
      {"[true]", DirectorSettings::defaults()},
      {R"({"smartZoom": false})", noZoom},
      {R"({"smartZoom": false, "zoom": true})", noZoom},
      {R"({"smartZoom": null})", DirectorSettings::defaults()},
      {R"({"captions": true, "removeSilence": true})", captionsAndSilence},
  };
  for (const auto& [options, expected] : table) {
    const auto settings = AutoPolishOptions::settings(parsed(options));
    ASSERT_TRUE(settings) << options;
    EXPECT_EQ(*settings, expected) << options;
  }
}

TEST(AutoPolishOptionsSettings, RefusesSwitchesThatAreNotBooleans) {
  for (const char* options : {R"({"smartZoom": "no"})", R"({"captions": 1})", R"({"background": {}})"}) {
    const auto settings = AutoPolishOptions::settings(parsed(options));
    ASSERT_FALSE(settings) << options;
    EXPECT_EQ(settings.error(),
              (MCPToolError{MCPErrorCode::invalidArguments,
                            "auto_polish options must be booleans named as in the tool description."}));
  }
}

TEST(AutoPolishAction, SummarisesZoomsAndClicks) {
  DemoProject project = testing::spokenProject();
  std::vector<ClickEvent> clicks;
  for (double t : {1.0, 1.3, 4.0, 7.5})
    clicks.emplace_back(UUID::random(), t, UnitPoint2{0.8, 0.2}, MouseButton::left);
  project.metadata.clicks = clicks;

  DemoProject withoutZooms = project;
  auto summary = ProjectActions::run("auto_polish", parsed(R"({"smartZoom": false})"), withoutZooms);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(*summary, "Auto Polish done: 0 zooms from 4 clicks.");
  EXPECT_TRUE(withoutZooms.zoomEvents.empty());

  summary = ProjectActions::run("auto_polish", JSONValue(), project);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(*summary,
            "Auto Polish done: " + std::to_string(project.zoomEvents.size()) + " zooms from 4 clicks.");

  DemoProject unchanged = testing::spokenProject();
  const DemoProject before = unchanged;
  summary = ProjectActions::run("auto_polish", parsed(R"({"smartZoom": "no"})"), unchanged);
  ASSERT_FALSE(summary);
  EXPECT_EQ(unchanged, before);
}

}  // namespace
}  // namespace vx::AutoPolishOptionsTests
