// Every failure the tool bodies give themselves, tool by tool, and the numbers in their summaries,
// once in the C locale and once in a German one (whose decimal separator is a comma).
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

constexpr std::string_view kID = "$ID";

std::string withID(std::string text, const std::string& id) {
  for (auto at = text.find(kID); at != std::string::npos; at = text.find(kID))
    text.replace(at, kID.size(), id);
  return text;
}

const Failure invalid(std::string message) { return {"invalid_arguments", std::move(message)}; }

const std::vector<FailureCase>& failureTable() {
  static const std::vector<FailureCase> cases = {
      // Recording requests: the target first, then aspect, then countdown.
      {"start_recording", R"({})", invalid("target is required.")},
      {"start_recording", R"({"target": "display-1"})", invalid("target is required.")},
      {"start_recording", R"({"target": {}})",
       invalid("target must name exactly one of display, window, app or area.")},
      {"start_recording", R"({"target": {"display": "display-1", "app": "org.example"}})",
       invalid("target must name exactly one of display, window, app or area.")},
      {"start_recording",
       R"({"target": {"area": {"display": "display-1", "x": 0, "y": 0, "width": 31, "height": 400}}})",
       invalid("area needs display, x, y, width ≥ 32 and height ≥ 32.")},
      {"start_recording", R"({"target": {"area": {"x": 0, "y": 0, "width": 320, "height": 400}}})",
       invalid("area needs display, x, y, width ≥ 32 and height ≥ 32.")},
      {"start_recording", R"({"target": {}, "aspect": "Widescreen"})",
       invalid("target must name exactly one of display, window, app or area.")},
      {"start_recording", R"({"target": {"display": "display-1"}, "aspect": "Widescreen"})",
       invalid("aspect must be free, 16:9, 9:16, 1:1, 4:5 or 4:3.")},
      {"start_recording", R"({"target": {"display": "display-1"}, "countdown": 11})",
       invalid("countdown must be 0–10.")},
      {"start_recording", R"({"target": {"display": "display-1"}, "countdown": -1})",
       invalid("countdown must be 0–10.")},
      {"record_for", R"({"seconds": 0.5, "target": {"display": "display-1"}})",
       invalid("seconds must be 1–600.")},
      {"record_for", R"({"seconds": 601})", invalid("seconds must be 1–600.")},
      {"record_for", R"({"seconds": "10", "target": {"display": "display-1"}})",
       invalid("seconds must be 1–600.")},
      {"record_for", R"({"seconds": 5})", invalid("target is required.")},
      {"stop_recording", R"({})", {"not_recording", "Nothing is recording."}},
      {"cancel_recording", R"({})", {"not_recording", "Nothing is recording."}},
      {"pause_recording", R"({})", {"not_recording", "Nothing is recording."}},
      {"resume_recording", R"({})", {"not_recording", "The recording is not paused."}},

      // Projects.
      {"open_project", R"({})", invalid("project_id is required.")},
      {"open_project", R"({"project_id": ""})", invalid("project_id is required.")},
      {"open_project", R"({"project_id": 5})", invalid("project_id must be a text, not a number.")},
      {"get_project", R"({"project_id": {"id": "A"}})", invalid("project_id must be a text, not an object.")},
      {"export", R"({"project_id": true})", invalid("project_id must be a text, not true or false.")},
      {"render_frame", R"({"time": 0, "project_id": ["A"]})",
       invalid("project_id must be a text, not a list.")},
      {"open_project", R"({"project_id": null})", invalid("project_id is required.")},
      {"open_project", R"({"project_id": "NOPE"})", {"not_found", "No project NOPE. Call list_projects."}},
      {"get_project", R"([])", invalid("project_id is required.")},
      {"edit_project", R"({"patch": []})", invalid("patch must be a JSON object.")},
      {"edit_project", R"({"project_id": "$ID"})", invalid("patch must be a JSON object.")},
      {"edit_project", R"({"patch": {}})", invalid("project_id is required.")},
      {"edit_project",
       R"({"project_id": "$ID", "patch": {"timeline": {}}})",
       {"invalid_patch", "\"timeline\" can't be changed. Use edit_timeline."}},
      {"edit_timeline", R"({"project_id": "$ID"})",
       invalid("op must be trim, cut, speed, split, mute or volume.")},
      {"edit_timeline", R"({"op": "trim", "start": 0, "end": 1})", invalid("project_id is required.")},
      {"edit_timeline", R"({"project_id": "$ID", "op": "cut", "start": 1, "end": 45})",
       invalid("The video is 12.5 s long; 45.0 is past the end.")},
      {"run_action", R"({"project_id": "$ID"})", invalid("action is required.")},
      {"run_action", R"({"action": "fly"})", invalid("project_id is required.")},
      {"run_action", R"({"action": "fly", "project_id": "$ID"})", invalid("Unknown action \"fly\".")},
      {"run_action",
       R"({"action": "captions_from_transcript", "project_id": "$ID", "options": {"max_characters": 5}})",
       invalid("max_characters must be 10–200.")},
      {"run_action",
       R"({"action": "captions_from_transcript", "project_id": "$ID", "options": {"max_characters": 201}})",
       invalid("max_characters must be 10–200.")},
      {"run_action", R"({"action": "speed_up_typing", "project_id": "$ID", "options": {"rate": 0}})",
       invalid("rate must be 1–16.")},
      {"run_action", R"({"action": "speed_up_typing", "project_id": "$ID", "options": {"rate": 16.5}})",
       invalid("rate must be 1–16.")},

      // Frames and exports.
      {"render_frame", R"({"project_id": "$ID"})", invalid("time is required.")},
      {"render_frame", R"({"project_id": "$ID", "time": -0.5})",
       invalid("time must lie within the video, 0–12.5 s; -0.5 is before its start.")},
      {"render_frame", R"({"project_id": "$ID", "time": -0.0001})",
       invalid("time must lie within the video, 0–12.5 s; -0.0001 is before its start.")},
      {"render_frame", R"({"project_id": "$ID", "time": "3"})", invalid("time is required.")},
      {"render_frame", R"({"time": 0})", invalid("project_id is required.")},
      {"render_frame", R"({"project_id": "$ID", "time": 12.6})",
       invalid("The video is 12.5 s long; 12.6 is past the end.")},
      {"render_frame", R"({"project_id": "$ID", "time": 1e308})",
       invalid("The video is 12.5 s long; 1e+308 is past the end.")},
      {"export", R"({})", invalid("project_id is required.")},
      {"export",
       R"({"project_id": "$ID", "preset": "nope", "width": 1920, "height": 1080})",
       {"not_found", "No preset \"nope\". See list_export_presets."}},
      {"export", R"({"project_id": "$ID", "codec": "H264"})", invalid("Unknown codec.")},
      {"export", R"({"project_id": "$ID", "container": "avi"})", invalid("Unknown container.")},
      {"export", R"({"project_id": "$ID", "codec": "proRes422", "container": "mp4"})",
       invalid("ProRes can go in a MOV container only, not MP4. Export with container mov, or with codec "
               "h264 or hevc for an MP4.")},
      {"export", R"({"project_id": "$ID", "width": 10, "height": 100})", invalid("width must be 64–7680.")},
      {"export", R"({"project_id": "$ID", "width": 1920, "height": 9000})",
       invalid("height must be 64–7680.")},
      {"export", R"({"project_id": "$ID", "width": 64})",
       invalid("The height would be 36 to keep the picture's shape at that width, outside 64–7680. Give the "
               "height too.")},
      {"export", R"({"project_id": "$ID", "height": 9000})", invalid("height must be 64–7680.")},
      {"export", R"({"project_id": "$ID", "codec": "hevc", "fps": 0})", invalid("fps must be 1–120.")},
      {"export", R"({"project_id": "$ID", "width": 1280, "height": 720, "fps": 240})",
       invalid("fps must be 1–120.")},
      {"export", R"({"project_id": "$ID", "output_path": "exports/demo.mp4"})",
       invalid("output_path must be an absolute path.")},
      {"export", R"({"project_id": "$ID", "output_path": "~/demo.mp4"})",
       invalid("output_path must be an absolute path.")},

      // The desktop.
      {"ui_open_app", R"({})", invalid("app is required: its name, e.g. \"Tallowby\", or desktop-file id.")},
      {"ui_elements", R"({"app": ""})",
       invalid("app is required: its name, e.g. \"Tallowby\", or desktop-file id.")},
      {"ui_click", R"({})", invalid("Say what to click: title (with app), element (with app), or x and y.")},
      {"ui_click", R"({"x": 10})", invalid("x and y go together.")},
      {"ui_click", R"({"y": 10})", invalid("x and y go together.")},
      {"ui_click", R"({"x": 10, "y": "20"})", invalid("x and y go together.")},
      {"ui_click", R"({"title": "Save"})",
       invalid("app is required: its name, e.g. \"Tallowby\", or desktop-file id.")},
      {"ui_click",
       R"({"element": "e9", "title": "Save", "app": "TextEdit"})",
       {"not_found", "No element e9 in TextEdit any more — the window changed. Call ui_elements again."}},
      {"ui_click",
       R"({"title": "Nope", "app": "TextEdit"})",
       {"not_found",
        "Nothing titled “Nope” in TextEdit. Titles there include “Save”, “Save As…”, “Print”. "
        "Custom-drawn areas aren't listed: use ui_screenshot and click by x and y."}},
      {"ui_click",
       R"({"title": "Print", "app": "TextEdit"})",
       {"failed", "Button “Print” in TextEdit is disabled right now."}},
      {"ui_click", R"({"x": 1, "y": 2, "button": "middle"})", invalid("button must be left or right.")},
      {"ui_click", R"({"x": 1, "y": 2, "count": 4})", invalid("count must be 1–3.")},
      {"ui_click", R"({"x": 1, "y": 2, "count": 0})", invalid("count must be 1–3.")},
      {"ui_scroll", R"({})", invalid("Give down and/or right, in pixels.")},
      {"ui_scroll", R"({"down": 0, "right": 0, "x": 1})", invalid("Give down and/or right, in pixels.")},
      {"ui_scroll", R"({"down": 5, "x": 1})", invalid("x and y go together.")},
      {"ui_keys", R"({})", invalid("Give text to type and/or keys to press.")},
      {"ui_keys", R"({"keys": [5], "text": ""})", invalid("Give text to type and/or keys to press.")},
      {"ui_keys", R"({"text": "hi", "keys": ["cmd+s", "cmd+"]})",
       invalid("Can't read the shortcut \"cmd+\". Use e.g. ctrl+shift+4, return, esc, left, f5.")},
  };
  return cases;
}

// The locale the process runs in while a test runs; the previous one comes back afterwards.
class ToolMessagesTest : public HandlerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    previous_ = std::locale();
    try {
      std::locale::global(std::locale(GetParam()));
    } catch (const std::runtime_error&) {
      GTEST_SKIP() << GetParam() << " is not installed";
    }
    id = backend->addProject("Demo", 12.5);
    backend->uiElementList = {{"e1", "Button", "Save", {0, 0, 80, 20}, true},
                              {"e2", "MenuItem", "Save As…", {0, 30, 80, 20}, true},
                              {"e3", "Button", "Print", {0, 60, 80, 20}, false}};
  }
  void TearDown() override { std::locale::global(previous_); }

  std::string id;

 private:
  std::locale previous_;
};

TEST_P(ToolMessagesTest, EveryToolFailsWithItsOwnCodeAndSentence) {
  for (const FailureCase& c : failureTable()) {
    EXPECT_EQ(failureOfCall(c.tool, withID(c.arguments, id)), c.expected) << c.tool << " " << c.arguments;
  }
  // A rejected call sends nothing to the desktop.
  EXPECT_TRUE(backend->seen().actions.empty());
}

TEST_P(ToolMessagesTest, NumbersInSummariesIgnoreTheLocale) {
  EXPECT_EQ(summaryOf(call("get_project", withID(R"({"project_id": "$ID"})", id))), "Demo, 12.5 s");
  EXPECT_EQ(summaryOf(call("render_frame", withID(R"({"project_id": "$ID", "time": 3.5})", id))),
            "Frame at 3.50 s");
  EXPECT_EQ(summaryOf(call("edit_timeline",
                           withID(R"({"project_id": "$ID", "op": "cut", "start": 0, "end": 2.2})", id))),
            "Timeline edited. Now 10.30 s.");
  EXPECT_EQ(summaryOf(call("record_for",
                           R"({"seconds": 2.5, "countdown": 0, "target": {"display": "display-1"}})")),
            "Saved Recording 1 (2.5 s). Auto Polish has run.");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().second, "Recording 2 of 2 s");

  backend->shot = {{1}, {0, 0, 1440, 900}, 1280, 800};
  EXPECT_EQ(
      summaryOf(call("ui_screenshot")),
      "The main display — 1280×800 px covering screen points x 0, y 0, 1440×900. To click a pixel (px, py): "
      "x = 0 + px × 1.125, y = 0 + py × 1.125).");
  const JSONValue ref = dataOf(call("list_projects"));
  const JSONValue& first = (*ref["projects"]->asArray())[0];
  EXPECT_EQ(*first["created"], JSONValue("1970-01-01T00:00:00Z"));
}

INSTANTIATE_TEST_SUITE_P(Locales, ToolMessagesTest, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return info.index == 0 ? "C" : "German"; });

}  // namespace
}  // namespace vx::testing
