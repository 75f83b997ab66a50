#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mcp/MCPToolCatalog.h"

namespace vx {
namespace {

std::vector<std::string> strings(const JSONValue& array) {
  std::vector<std::string> out;
  for (const JSONValue& element : *array.asArray()) out.push_back(*element.asString());
  return out;
}

std::vector<std::string> propertyNames(const JSONValue& schema) {
  std::vector<std::string> out;
  for (const auto& [name, property] : *schema["properties"]->asObject()) out.push_back(name);
  return out;
}

const JSONValue& schemaOf(std::string_view tool) {
  const MCPTool* entry = MCPToolCatalog::named(tool);
  EXPECT_NE(entry, nullptr) << tool;
  static const JSONValue none;
  return entry ? entry->inputSchema : none;
}

const JSONValue& property(std::string_view tool, std::string_view name) {
  return *(*schemaOf(tool)["properties"])[name];
}

// Checks the shape every property schema of the catalog shares, at any depth.
void expectWellFormedProperty(const std::string& where, const JSONValue& schema) {
  ASSERT_NE(schema.asObject(), nullptr) << where;
  const std::string type = *schema["type"]->asString();
  static const std::set<std::string> types = {"string", "boolean", "integer", "number", "object", "array"};
  EXPECT_TRUE(types.contains(type)) << where;
  if (schema["enum"]) {
    EXPECT_EQ(type, "string") << where;
    EXPECT_FALSE(schema["enum"]->asArray()->empty()) << where;
  }
  for (std::string_view bound : {"minimum", "maximum"}) {
    if (const JSONValue* value = schema[bound]) {
      EXPECT_TRUE(type == "integer" || type == "number") << where;
      EXPECT_TRUE(value->asDouble()) << where;
      if (type == "integer") {
        EXPECT_TRUE(value->asInt()) << where;
      }
    }
  }
  if (schema["minimum"] && schema["maximum"]) {
    EXPECT_LT(*schema["minimum"]->asDouble(), *schema["maximum"]->asDouble()) << where;
  }
  if (schema["properties"]) {
    EXPECT_EQ(*schema["additionalProperties"], JSONValue(false)) << where;
    const auto names = propertyNames(schema);
    for (const std::string& required : strings(*schema["required"])) {
      EXPECT_TRUE(std::find(names.begin(), names.end(), required) != names.end()) << where << "." << required;
    }
    for (const auto& [name, child] : *schema["properties"]->asObject())
      expectWellFormedProperty(where + "." + name, child);
  } else if (type != "object" && type != "array") {
    // Every leaf tells the agent what it is for; the nested area object is the one exception.
    ASSERT_NE(schema["description"], nullptr) << where;
    EXPECT_FALSE(schema["description"]->asString()->empty()) << where;
  }
}

TEST(MCPToolCatalogTest, ListsTheTwentyThreeToolsInNameOrder) {
  const JSONValue list = MCPToolCatalog::listJSON();
  ASSERT_EQ(list.asObject()->size(), 1u);
  const auto& tools = *list["tools"]->asArray();
  ASSERT_EQ(tools.size(), 23u);
  ASSERT_EQ(MCPToolCatalog::all().size(), 23u);
  const auto names = allCases<MCPToolName>();
  for (std::size_t i = 0; i < tools.size(); ++i) {
    EXPECT_EQ(tools[i].asObject()->size(), 3u);
    EXPECT_EQ(*tools[i]["name"], JSONValue(rawValue(names[i])));
    EXPECT_EQ(tools[i], MCPToolCatalog::all()[i].listing());
    EXPECT_EQ(enumFromRaw<MCPToolName>(*tools[i]["name"]->asString()), names[i]);
  }
  EXPECT_EQ(rawValue(MCPToolName::export_), "export");
  EXPECT_EQ(enumFromRaw<MCPToolName>("Export"), std::nullopt);
}

TEST(MCPToolCatalogTest, NamedFindsOnlyTheExactName) {
  EXPECT_EQ(MCPToolCatalog::named("status"), &MCPToolCatalog::all()[0]);
  EXPECT_EQ(MCPToolCatalog::named("ui_screenshot"), &MCPToolCatalog::all()[22]);
  for (std::string_view name : {"Status", " status", "status ", "", "ui_screenshots"}) {
    EXPECT_EQ(MCPToolCatalog::named(name), nullptr) << name;
  }
}

TEST(MCPToolCatalogTest, EachToolAdvertisesItsArgumentsAndWhatItRequires) {
  const struct {
    std::string_view tool;
    std::vector<std::string> properties;  // sorted
    std::vector<std::string> required;    // in order
  } cases[] = {
      {"status", {}, {}},
      {"list_sources", {}, {}},
      {"start_recording",
       {"aspect", "camera", "countdown", "microphone", "system_audio", "target"},
       {"target"}},
      {"stop_recording", {}, {}},
      {"pause_recording", {}, {}},
      {"resume_recording", {}, {}},
      {"cancel_recording", {}, {}},
      {"record_for",
       {"aspect", "camera", "countdown", "microphone", "seconds", "system_audio", "target"},
       {"target", "seconds"}},
      {"list_projects", {"limit"}, {}},
      {"open_project", {"project_id"}, {"project_id"}},
      {"get_project", {"project_id"}, {"project_id"}},
      {"edit_project", {"patch", "project_id"}, {"project_id", "patch"}},
      {"edit_timeline",
       {"end", "level", "muted", "op", "project_id", "rate", "start", "time", "track"},
       {"project_id", "op"}},
      {"run_action", {"action", "options", "project_id"}, {"project_id", "action"}},
      {"render_frame", {"max_width", "project_id", "time"}, {"project_id", "time"}},
      {"list_export_presets", {}, {}},
      {"export",
       {"codec", "container", "fps", "height", "output_path", "preset", "project_id", "width"},
       {"project_id"}},
      {"ui_open_app", {"app"}, {"app"}},
      {"ui_elements", {"app", "limit", "query"}, {"app"}},
      {"ui_click", {"app", "button", "count", "element", "glide", "hold", "role", "title", "x", "y"}, {}},
      {"ui_scroll", {"app", "down", "element", "glide", "hold", "right", "title", "x", "y"}, {}},
      {"ui_keys", {"hold", "keys", "text"}, {}},
      {"ui_screenshot", {"app", "max_width"}, {}},
  };
  ASSERT_EQ(std::size(cases), MCPToolCatalog::all().size());
  for (const auto& c : cases) {
    const JSONValue& schema = schemaOf(c.tool);
    EXPECT_EQ(*schema["type"], JSONValue("object")) << c.tool;
    EXPECT_EQ(propertyNames(schema), c.properties) << c.tool;
    EXPECT_EQ(strings(*schema["required"]), c.required) << c.tool;
    expectWellFormedProperty(std::string(c.tool), schema);
    EXPECT_FALSE(MCPToolCatalog::named(c.tool)->description.empty());
  }
  // A tool without arguments still has both lists, empty.
  EXPECT_EQ(*schemaOf("status").data(),
            "{\"additionalProperties\":false,\"properties\":{},\"required\":[],\"type\":\"object\"}");
}

TEST(MCPToolCatalogTest, NestedSchemasBoundsAndSharedProperties) {
  const JSONValue& target = property("start_recording", "target");
  EXPECT_EQ(target, property("record_for", "target"));
  EXPECT_EQ(propertyNames(target), (std::vector<std::string>{"app", "area", "display", "window"}));
  EXPECT_TRUE(strings(*target["required"]).empty());
  const JSONValue& area = *(*target["properties"])["area"];
  EXPECT_EQ(strings(*area["required"]), (std::vector<std::string>{"display", "x", "y", "width", "height"}));
  EXPECT_EQ(*(*area["properties"])["width"]->operator[]("minimum"), JSONValue(32));
  EXPECT_EQ((*area["properties"])["x"]->operator[]("minimum"), nullptr);

  // Free objects carry neither properties nor additionalProperties.
  for (const JSONValue* free : {&property("edit_project", "patch"), &property("run_action", "options")}) {
    EXPECT_EQ(*(*free)["type"], JSONValue("object"));
    EXPECT_EQ((*free)["additionalProperties"], nullptr);
    EXPECT_EQ((*free)["properties"], nullptr);
  }

  // Integer bounds are plain JSON numbers; a bound that is not given is absent, not null.
  EXPECT_EQ(
      *property("start_recording", "countdown").data(),
      "{\"description\":\"Seconds of countdown before recording. Default 3.\",\"maximum\":10,\"minimum\":0,"
      "\"type\":\"integer\"}");
  EXPECT_EQ(property("edit_timeline", "start")["maximum"], nullptr);
  EXPECT_EQ(*property("edit_timeline", "rate")["minimum"], JSONValue(0.25));
  EXPECT_EQ(*property("ui_scroll", "down")["minimum"], JSONValue(-20000));
  EXPECT_EQ(property("open_project", "project_id"), property("export", "project_id"));
  EXPECT_EQ(property("ui_click", "app"), property("ui_open_app", "app"));
  EXPECT_EQ(*property("ui_keys", "keys")["items"], JSONValue::object({{"type", "string"}}));
  EXPECT_EQ(strings(*property("edit_timeline", "track")["enum"]),
            (std::vector<std::string>{"microphone", "system", "voiceover", "music", "camera"}));

  // render_frame and ui_screenshot share the max_width description, not its lower bound.
  const JSONValue& render = property("render_frame", "max_width");
  const JSONValue& screenshot = property("ui_screenshot", "max_width");
  EXPECT_EQ(*render["description"], *screenshot["description"]);
  EXPECT_EQ(*render["minimum"], JSONValue(64));
  EXPECT_EQ(*screenshot["minimum"], JSONValue(200));
}

TEST(MCPToolCatalogTest, TextsNameTheLinuxDesktopNotMacOS) {
  const std::string text = *MCPToolCatalog::listJSON().data();
  for (std::string_view word : {"Mac", "macOS", "Dock", "Movies", "bundle", "Bundle", "Finder", "Safari"}) {
    EXPECT_EQ(text.find(word), std::string::npos) << word;
  }
  EXPECT_NE(text.find("~/Videos/Vexmara/Exports/<project> — <preset>.<ext>"), std::string::npos);
}

}  // namespace
}  // namespace vx
