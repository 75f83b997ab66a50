#include "mcp/MCPToolCatalog.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::MCPToolCatalog {

namespace {

using Properties = std::vector<std::pair<std::string_view, JSONValue>>;

// The schema of a tool's arguments, or of a nested object.
JSONValue obj(const Properties& properties, std::initializer_list<std::string_view> required) {
  JSONValue::Object members;
  for (const auto& [name, schema] : properties) members.insert_or_assign(std::string(name), schema);
  JSONValue::Array names;
  for (std::string_view name : required) names.emplace_back(name);
  return JSONValue::object({
      {"type", "object"},
      {"properties", JSONValue(std::move(members))},
      {"required", JSONValue(std::move(names))},
      {"additionalProperties", false},
  });
}

// A string that takes one of `values` (an "enum", not a JSON Schema alternative).
JSONValue oneOf(std::initializer_list<std::string_view> values, std::string_view description) {
  JSONValue::Array cases;
  for (std::string_view value : values) cases.emplace_back(value);
  return JSONValue::object(
      {{"type", "string"}, {"enum", JSONValue(std::move(cases))}, {"description", description}});
}

JSONValue typed(std::string_view type, std::string_view description) {
  return JSONValue::object({{"type", type}, {"description", description}});
}

JSONValue str(std::string_view description) { return typed("string", description); }
JSONValue boolean(std::string_view description) { return typed("boolean", description); }
JSONValue freeObject(std::string_view description) { return typed("object", description); }

JSONValue bounded(std::string_view type, std::string_view description, std::optional<double> min,
                  std::optional<double> max) {
  JSONValue::Object schema{{"type", type}, {"description", description}};
  if (min) schema.insert_or_assign("minimum", *min);
  if (max) schema.insert_or_assign("maximum", *max);
  return JSONValue(std::move(schema));
}

JSONValue integer(std::string_view description, std::optional<std::int64_t> min = std::nullopt,
                  std::optional<std::int64_t> max = std::nullopt) {
  return bounded("integer", description,
                 min ? std::optional<double>(static_cast<double>(*min)) : std::nullopt,
                 max ? std::optional<double>(static_cast<double>(*max)) : std::nullopt);
}

JSONValue num(std::string_view description, std::optional<double> min = std::nullopt,
              std::optional<double> max = std::nullopt) {
  return bounded("number", description, min, max);
}

const JSONValue& projectID() {
  static const JSONValue schema = str("Project id from list_projects, stop_recording or record_for.");
  return schema;
}

const JSONValue& appName() {
  static const JSONValue schema = str(
      "App name as shown in the taskbar, e.g. \"Tallowby\", or desktop-file id, e.g. \"com.tallowby.app\".");
  return schema;
}

const JSONValue& target() {
  static const JSONValue schema = obj(
      {
          {"display", str("Display id from list_sources, e.g. \"display-1\".")},
          {"window", str("Window id from list_sources, e.g. \"window-4512\".")},
          {"app", str("Desktop-file id of an app to record, e.g. \"org.mozilla.firefox\".")},
          {"area", obj(
                       {
                           {"display", str("Display id the area is on.")},
                           {"x", num("Left edge, points from the display's top-left.")},
                           {"y", num("Top edge, points from the display's top-left.")},
                           {"width", num("Width in points.", 32)},
                           {"height", num("Height in points.", 32)},
                       },
                       {"display", "x", "y", "width", "height"})},
      },
      {});
  return schema;
}

Properties recordingOptions() {
  return {
      {"target", target()},
      {"aspect", oneOf({"free", "16:9", "9:16", "1:1", "4:5", "4:3"},
                       "Shape lock for an area recording. Default free.")},
      {"microphone", boolean("Record the microphone. Default: the app's current setting.")},
      {"system_audio", boolean("Record system audio. Default: the app's current setting.")},
      {"camera", boolean("Record the camera. Default: the app's current setting.")},
      {"countdown", integer("Seconds of countdown before recording. Default 3.", 0, 10)},
  };
}

Properties with(Properties properties, std::initializer_list<std::pair<std::string_view, JSONValue>> more) {
  properties.insert(properties.end(), more.begin(), more.end());
  return properties;
}

// What the UI tools' descriptions say first: this version answers each of their calls with a refusal.
constexpr std::string_view kUnavailable =
    "Unavailable in this version of Vexmara: every call answers that clicking and typing in other apps "
    "isn't available. ";

MCPTool tool(MCPToolName name, std::string description, JSONValue inputSchema) {
  std::string named(rawValue(name));
  if (named.starts_with("ui_")) description.insert(0, kUnavailable);
  return MCPTool{std::move(named), std::move(description), std::move(inputSchema)};
}

std::vector<MCPTool> buildCatalog() {
  using enum MCPToolName;
  const JSONValue none = obj({}, {});
  return {
      tool(status, "Vexmara's state: version, system permissions, recorder state and the open project.",
           none),
      tool(listSources,
           "Displays, windows, cameras and microphones that can be recorded, with the ids start_recording "
           "takes.",
           none),
      tool(startRecording,
           "Start recording a display, window, app or area. Returns once recording has begun (after the "
           "countdown). Stop with stop_recording.",
           obj(recordingOptions(), {"target"})),
      tool(
          stopRecording,
          "Stop the current recording. Auto Polish runs and the project is saved to the library. Returns the "
          "project id.",
          none),
      tool(pauseRecording, "Pause the current recording.", none),
      tool(resumeRecording, "Resume a paused recording.", none),
      tool(cancelRecording, "Stop and throw away the current recording.", none),
      tool(recordFor,
           "Record for a fixed number of seconds, then stop, polish and save. Returns the project id.",
           obj(with(recordingOptions(), {{"seconds", num("How long to record, in seconds.", 1, 600)}}),
               {"target", "seconds"})),
      tool(listProjects, "Recent projects, newest first.",
           obj({{"limit", integer("How many. Default 20.", 1, 200)}}, {})),
      tool(openProject, "Open a project in the Vexmara editor.",
           obj({{"project_id", projectID()}}, {"project_id"})),
      tool(
          getProject,
          "The whole edit as JSON: zooms, overlays, captions, camera, background, cursor, audio, transcript, "
          "clicks and keystrokes, export settings. Times are seconds. Reads the project without opening it "
          "in the editor.",
          obj({{"project_id", projectID()}}, {"project_id"})),
      tool(editProject,
           "Change any part of the edit with a JSON merge patch (RFC 7386) over the get_project JSON. Arrays "
           "are "
           "replaced whole. id, version, metadata, assetDurations, createdAt and timeline cannot be patched "
           "(use "
           "edit_timeline). Opens the project in the editor, where the change is undoable.",
           obj({{"project_id", projectID()}, {"patch", freeObject("JSON merge patch.")}},
               {"project_id", "patch"})),
      tool(
          editTimeline,
          "Timeline edits. op is one of: trim {start,end} keeps only that range; cut {start,end} removes it; "
          "speed {start,end,rate}; split {time}; mute {track,muted}; volume {track,level 0-2}. track is "
          "microphone, system, voiceover, music or camera. Opens the project in the editor.",
          obj(
              {
                  {"project_id", projectID()},
                  {"op", oneOf({"trim", "cut", "speed", "split", "mute", "volume"}, "The edit.")},
                  {"start", num("Range start, seconds.", 0)},
                  {"end", num("Range end, seconds.", 0)},
                  {"time", num("Split point, seconds.", 0)},
                  {"rate", num("Speed multiplier.", 0.25, 16)},
                  {"track", oneOf({"microphone", "system", "voiceover", "music", "camera"}, "Audio track.")},
                  {"muted", boolean("Mute or unmute.")},
                  {"level", num("Gain, 1 is unchanged.", 0, 2)},
              },
              {"project_id", "op"})),
      tool(
          runAction,
          "One-click features: auto_polish, transcribe, captions_from_transcript, remove_fillers, "
          "tighten_pauses, "
          "delete_words, remove_silence, speed_up_typing, hide_secrets, draft_voiceover_script, "
          "generate_voiceover. Opens the project in the editor.",
          obj(
              {
                  {"project_id", projectID()},
                  {"action", oneOf({"auto_polish", "transcribe", "captions_from_transcript", "remove_fillers",
                                    "tighten_pauses", "delete_words", "remove_silence", "speed_up_typing",
                                    "hide_secrets", "draft_voiceover_script", "generate_voiceover"},
                                   "Which feature.")},
                  {"options",
                   freeObject(
                       "auto_polish: any of smartZoom, cursorSmoothing, clickHighlights, motionBlur, "
                       "audioEnhancement, removeSilence, background, cameraPositioning, captions, "
                       "keystrokeOverlays, zoomFollowsCursor (booleans). transcribe: locale. "
                       "captions_from_transcript: max_characters. tighten_pauses: max_pause. delete_words: "
                       "from_word, to_word (indices into transcript.words, inclusive). speed_up_typing: "
                       "rate. draft_voiceover_script: product_name, style. generate_voiceover: voice.")},
              },
              {"project_id", "action"})),
      tool(renderFrame,
           "A PNG of the finished video at a moment, with every edit applied, so you can check your work. "
           "Reads the project without opening it in the editor.",
           obj(
               {
                   {"project_id", projectID()},
                   {"time", num("Seconds into the finished video.", 0)},
                   {"max_width", integer("Longest edge in pixels. Default 1280.", 64, 3840)},
               },
               {"project_id", "time"})),
      tool(listExportPresets, "Export presets: id, size, fps and format.", none),
      tool(export_,
           "Export the finished video. Give a preset id, or a custom width/height/fps/codec/container. Never "
           "overwrites an existing file. Opens the project in the editor and exports it as the editor's "
           "export sheet does: its progress shows there and its Stop ends the export. Returns the path.",
           obj(
               {
                   {"project_id", projectID()},
                   {"preset", str("Preset id from list_export_presets.")},
                   {"width", integer("Custom width.", 64, 7680)},
                   {"height", integer("Custom height.", 64, 7680)},
                   {"fps", integer("Custom frame rate.", 1, 120)},
                   {"codec", oneOf({"h264", "hevc", "proRes422"}, "Custom codec.")},
                   {"container", oneOf({"mp4", "mov", "gif"}, "Custom container.")},
                   {"output_path",
                    str("Absolute file path. Default ~/Videos/Vexmara/Exports/<project> — <preset>.<ext>.")},
               },
               {"project_id"})),
      tool(uiOpenApp,
           "Open an app (by name, e.g. \"Tallowby\", or desktop-file id) and bring it to the front, so it "
           "can be "
           "recorded and clicked through. Returns its front window's frame in screen points.",
           obj({{"app", appName()}}, {"app"})),
      tool(uiElements,
           "The clickable things in an app's windows — buttons, tabs, rows, menus, fields — each with an id, "
           "role, "
           "title and frame in screen points. Pass a title or id to ui_click. Custom-drawn areas (charts, "
           "canvases) "
           "don't appear: use ui_screenshot and click by x/y.",
           obj(
               {
                   {"app", appName()},
                   {"query", str("Only elements whose title contains this.")},
                   {"limit", integer("At most this many. Default 150.", 1, 1000)},
               },
               {"app"})),
      tool(uiClick,
           "Click in another app with the real pointer, which glides there first so a recording shows the "
           "move; "
           "Vexmara records it as a real click (click sounds, click zooms). Name the target by title (with "
           "app), "
           "element id (with app), or x/y in screen points. hold keeps the result on screen before the next "
           "step. "
           "Moving the mouse yourself stops it.",
           obj(
               {
                   {"app", appName()},
                   {"title", str("Visible title of the element, e.g. \"Developer\". Exact matches win over "
                                 "partial ones.")},
                   {"role", str("Only match this role, e.g. Button, RadioButton, Row.")},
                   {"element", str("Element id from ui_elements.")},
                   {"x", num("Screen x in points (instead of a title or element).")},
                   {"y", num("Screen y in points.")},
                   {"button", oneOf({"left", "right"}, "Default left.")},
                   {"count", integer("2 for a double-click. Default 1.", 1, 3)},
                   {"glide", num("Seconds the pointer takes to get there. Default 0.7.", 0, 5)},
                   {"hold", num("Seconds to wait after clicking. Default 1.", 0, 60)},
               },
               {})),
      tool(
          uiScroll,
          "Scroll smoothly with the real scroll wheel, over an element, a point, or wherever the pointer is.",
          obj(
              {
                  {"app", appName()},
                  {"title", str("Scroll over this element.")},
                  {"element", str("Element id from ui_elements.")},
                  {"x", num("Screen x in points.")},
                  {"y", num("Screen y in points.")},
                  {"down", num("Pixels to scroll down; negative scrolls up.", -20000, 20000)},
                  {"right", num("Pixels to scroll right; negative scrolls left.", -20000, 20000)},
                  {"glide", num("Seconds to move the pointer there first. Default 0.5.", 0, 5)},
                  {"hold", num("Seconds to wait afterwards. Default 1.", 0, 60)},
              },
              {})),
      tool(uiKeys,
           "Type text, or press shortcuts like \"ctrl+1\", \"ctrl+shift+f\", \"return\", \"esc\", \"tab\", "
           "\"left\", "
           "in the frontmost app. Keys are recorded as keystroke overlays.",
           obj(
               {
                   {"text", str("Text to type, character by character.")},
                   {"keys", JSONValue::object(
                                {{"type", "array"},
                                 {"items", JSONValue::object({{"type", "string"}})},
                                 {"description", "Shortcuts pressed in order, e.g. [\"ctrl+,\", \"tab\"]."}})},
                   {"hold", num("Seconds to wait afterwards. Default 0.5.", 0, 60)},
               },
               {})),
      tool(uiScreenshot,
           "A PNG of an app's front window (or the main display), to see where things are. The reply gives "
           "the "
           "frame in screen points: point = frame origin + pixel × frame size ÷ image size.",
           obj(
               {
                   {"app", appName()},
                   {"max_width", integer("Longest edge in pixels. Default 1280.", 200, 3840)},
               },
               {})),
  };
}

}  // namespace

std::span<const MCPTool> all() {
  static const std::vector<MCPTool> catalog = buildCatalog();
  return catalog;
}

JSONValue listJSON() {
  JSONValue::Array tools;
  for (const MCPTool& entry : all()) tools.push_back(entry.listing());
  return JSONValue::object({{"tools", JSONValue(std::move(tools))}});
}

MCPToolError unknownTool(std::string_view name) {
  return MCPToolError(MCPErrorCode::invalidArguments, "Unknown tool \"" + std::string(name) + "\".");
}

const MCPTool* named(std::string_view name) {
  for (const MCPTool& entry : all()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace vx::MCPToolCatalog
