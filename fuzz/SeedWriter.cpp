// Writes the seed corpora of the fuzz targets with the project's own writers, so that each run
// starts from files and lines exactly as the application and the bridge make them.
// Usage: fuzz_seeds <folder>; makes <folder>/<target>/<n> files.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/MediaOffsets.h"
#include "capture/RecoveryStore.h"
#include "capture/SegmentWriter.h"
#include "core/Privacy/RedactionSettings.h"
#include "core/Project/CubeLUT.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/ExportLedger.h"
#include "core/Util/JSONCoding.h"
#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolCatalog.h"
#include "mcp/Project/ProjectJSON.h"
#include "platform/image/ImageEncoder.h"
#include "tests/core/Project/DemoProjectFixture.h"

namespace {

using namespace vx;
namespace fs = std::filesystem;

void write(const fs::path& folder, const std::vector<std::string>& seeds) {
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(folder / std::to_string(i), std::ios::binary) << seeds[i];
}

std::string compact(const JSONValue& value) { return value.data().value_or("{}"); }

std::string bytesText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The document with one clip of the given duration and speed: beyond a day and outside the
// editor's speeds, a read refuses it.
std::string withClip(const DemoProject& project, std::string_view duration, std::string_view speed) {
  DemoProject one = project;
  one.timeline = Timeline("screen.mov", 1);
  std::string text = ProjectPackage::encode(one).value_or("{}");
  const auto replace = [&](std::string_view key, std::string_view value) {
    const std::string from = fmt::format("\"{}\":1", key);
    if (const auto at = text.find(from, text.find("\"clips\":[")); at != std::string::npos)
      text.replace(at, from.size(), fmt::format("\"{}\":{}", key, value));
  };
  replace("duration", duration);
  replace("speed", speed);
  return text;
}

// The document's redaction tracks, keyframes and all, as a patch writes them.
JSONValue redactionsOf(const DemoProject& project) {
  const JSONValue document = ProjectJSON::encode(project).value_or(JSONValue());
  const JSONValue* tracks = document["redactions"];
  return tracks ? *tracks : JSONValue(JSONValue::Array{});
}

std::string withoutLineFeed(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string cubeText(const CubeLUT& table, std::string_view header) {
  std::string text = fmt::format("TITLE \"seed\"\n{}LUT_3D_SIZE {}\n", header, table.size);
  for (std::size_t i = 0; i < table.values.size(); i += 3) {
    text += fmt::format("{} {} {}\n", table.values[i], table.values[i + 1], table.values[i + 2]);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  const fs::path out = argv[1];
  const DemoProject full = testing::fullDocument();

  write(out / "project_json",
        {ProjectPackage::encode(full).value_or("{}"), ProjectPackage::encode(DemoProject()).value_or("{}"), "{}",
         withClip(full, "1e300", "1"), withClip(full, "1e9", "1"), withClip(full, "2", "0")});

  write(
      out / "project_patch",
      {compact(JSONValue::object({{"name", "Launch"}, {"cursor", JSONValue::object({{"size", 2}})}})),
       compact(JSONValue::object(
           {{"transcript", JSONValue::object({{"createdAt", "2025-01-31T09:41:07.250Z"}})}})),
       compact(JSONValue::object(
           {{"export", JSONValue::object({{"fps", 60}})}, {"overlays", JSONValue::array({})}})),
       compact(JSONValue::object({{"canvas", JSONValue::object({{"width", 1080}, {"height", 1920}})}})),
       compact(JSONValue::object(
           {{"redactionSettings",
             JSONValue::object({{"customWords", JSONValue::array({"Project X", "falcon"})},
                                {"customPatterns", JSONValue::array({"INV-\\d{4}", "(?<!a{0,80}c)b"})}})}})),
       compact(JSONValue::object({{"redactions", redactionsOf(full)}}))});

  std::vector<std::string> calls;
  for (const MCPTool& tool : MCPToolCatalog::all()) {
    calls.push_back(tool.name + "\n" + compact(JSONValue::object({{"project_id", "PROJECT_ID"}})));
  }
  calls.push_back("export\n" +
                  compact(JSONValue::object(
                      {{"project_id", "PROJECT_ID"}, {"preset", "web"}, {"output_path", "/tmp/out.mp4"}})));
  calls.push_back("edit_project\n" +
                  compact(JSONValue::object(
                      {{"project_id", "PROJECT_ID"}, {"patch", JSONValue::object({{"name", "x"}})}})));
  calls.push_back(
      "edit_timeline\n" +
      compact(JSONValue::object({{"project_id", "PROJECT_ID"}, {"op", "trim"}, {"start", 1}, {"end", 4}})));
  calls.push_back("export\n" +
                  compact(JSONValue::object({{"project_id", "PROJECT_ID"},
                                             {"output_path", "/tmp/clip\u202Egpj.exe\u2028\u0085"}})));
  calls.push_back("export\n" +
                  compact(JSONValue::object({{"project_id", "PROJECT_ID"}, {"output_path", 42}})));
  calls.push_back("render_frame\n" +
                  compact(JSONValue::object({{"project_id", "PROJECT_ID"}, {"time", 1e308}})));
  calls.push_back(
      "edit_project\n" +
      compact(JSONValue::object(
          {{"project_id", "PROJECT_ID"},
           {"patch",
            JSONValue::object(
                {{"redactionSettings",
                  JSONValue::object({{"customPatterns", JSONValue::array({"(a+)+$", "x{0,9}"})}})}})}})));
  calls.push_back("ui_click\n" + compact(JSONValue::object({{"x", 10.5}, {"y", 20}, {"hold", 0}})));
  calls.push_back("ui_keys\n" +
                  compact(JSONValue::object({{"text", "héllo"}, {"keys", JSONValue::array({"cmd+s"})}})));
  write(out / "tool_call", calls);

  const auto request = [](JSONValue id, std::string_view method, JSONValue params) {
    return compact(JSONValue::object(
        {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"method", method}, {"params", std::move(params)}}));
  };
  write(out / "jsonrpc_line",
        {request(1, "initialize",
                 JSONValue::object({{"protocolVersion", "2025-06-18"},
                                    {"clientInfo", JSONValue::object({{"name", "Cursor"}})}})),
         request("p", "ping", JSONValue::object({})), request(2, "tools/list", JSONValue::object({})),
         request(3, "tools/call",
                 JSONValue::object({{"name", "get_project"},
                                    {"arguments", JSONValue::object({{"project_id", "A"}})},
                                    {"_meta", JSONValue::object({{"progressToken", "t"}})}})),
         compact(JSONValue::object({{"jsonrpc", "2.0"},
                                    {"method", "notifications/cancelled"},
                                    {"params", JSONValue::object({{"requestId", 3}})}}))});

  write(out / "bridge_reply",
        {withoutLineFeed(BridgeReply::progress(1, 0.5, "Rendering").line().value_or("")),
         withoutLineFeed(BridgeReply::result(1, JSONValue::object({{"content", JSONValue::array({})}}))
                             .line()
                             .value_or("")),
         withoutLineFeed(
             BridgeRequest{1, "Cursor", "edit/project", JSONValue::object({{"a", 1}})}.line().value_or(""))});

  std::string lookBehinds;
  while (lookBehinds.size() + 13 <= RedactionSettings::kMostCustomPatternCharacters)
    lookBehinds += "(?<!a{0,80}c)";
  write(out / "privacy_classifier",
        {"w:falcon\nINV-\\d{4}\n--\nfalcon ships INV-2041 to jane@example.org\nPassword: hunter2!x",
         "(a+)+$\nw:Project X\n--\n" + std::string(40, 'a') + "!\nproject x",
         lookBehinds + "\n--\n" + std::string(80, 'a') + "b",
         "w:\u00E9t\u00E9\n[\\p{L}&&\\p{Lu}]{3,}\n--\nCaf\u00E9 \u0415T\u0415 "
         "sk-ant-api03-AbCdEfGhIjKlMnOpQrSt"});

  write(out / "cube_lut", {cubeText(CubeLUT::identity(2), ""),
                           cubeText(CubeLUT::identity(3), "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n")});

  // Pictures: a whole PNG, and JPEG headers that the header reader and the decoder walk (other
  // segments and a fill byte before a progressive frame; more fill bytes than any encoder writes).
  PixelBuffer picture = PixelBuffer::make(8, 4);
  for (std::size_t i = 0; i < picture.bytes.size(); ++i) picture.bytes[i] = static_cast<std::uint8_t>(i * 37);
  std::vector<std::uint8_t> progressiveJPEG = {0xFF, 0xD8, 0xFF, 0xE1, 0, 6, 'E', 'x', 'i', 'f', 0xFF, 0xFF, 0xC4, 0,
                                               4,    0,    0,    0xFF, 0xC2, 0, 11, 8, 0x01, 0xE0, 0x02, 0x80, 3};
  std::vector<std::uint8_t> filledJPEG = {0xFF, 0xD8};
  filledJPEG.insert(filledJPEG.end(), 70'000, 0xFF);
  filledJPEG.insert(filledJPEG.end(), {0xC0, 0, 11, 8, 0, 16, 0, 16, 3});
  write(out / "image_decoders",
        {bytesText(ImageEncoder::encodePNG(picture).value_or(std::vector<std::uint8_t>{})), bytesText(progressiveJPEG),
         bytesText(filledJPEG)});

  RecoveryStore::Marker marker;
  marker.recordingID = UUID::random();
  marker.directory = "/home/user/.local/share/Vexmara/Recordings/X";
  marker.startedAt = full.createdAt;
  SegmentWriter::Manifest manifest;
  manifest.recordingID = marker.recordingID;
  manifest.createdAt = full.createdAt;
  manifest.width = 1920;
  manifest.height = 1080;
  manifest.fps = 30;
  manifest.segments = {{0, "segment-000.mov", 0, 4.5}, {1, "segment-001.mov", 4.5, 2}};
  write(out / "capture_files",
        {std::string(1, '\0') + marker.toJSON(), std::string(1, '\1') + manifest.toJSON(),
         std::string(1, '\2') + encodeJSON(full.metadata).value_or("{}")});

  write(out / "export_ledger",
        {ExportLedger::entryText(
             {{ExportLedger::LeftoverKind::claim, "/home/user/Videos/Vexmara/Exports/Demo — Web.mp4", 2049,
               1311},
              {ExportLedger::LeftoverKind::partial,
               "/home/user/Videos/Vexmara/Exports/" + ExportLedger::partialName("Demo — Web.mp4", 0xab), 2049,
               1312}}),
         R"({"leftovers":[{"kind":"partial","path":"/home/user/victim.docx"}]})"});

  write(out / "media_offsets",
        {MediaOffsets{0.25, -0.125}.toJSON(), MediaOffsets{std::nullopt, 59.5}.toJSON(),
         R"({"microphone":1e308,"camera":"x"})"});

  // As Qt writes the file: the model's values as byte arrays, the agent consent as plain values.
  write(out / "settings_ini",
        {"[General]\ncom.vexmara.recordSettings=\"@ByteArray({\\\"mode\\\":\\\"display\\\",\\\"fps\\\":60,"
         "\\\"countdown\\\":3,\\\"maxDimension\\\":1920,\\\"cleansVoice\\\":true})\"\n"
         "com.vexmara.screenCastRestoreToken=@ByteArray(3f1c2a9e-5b7d-4e21-9c0a-6d8f1b2e3a4c)\n"
         "mcp\\allowedClients=Cursor, Claude\n",
         "[General]\ncom.vexmara.recordSettings=@ByteArray(\\xff\\0{)\n"
         "com.vexmara.screenCastRestoreToken=@ByteArray(\\xc3\\x28)\n"});
  return 0;
}
