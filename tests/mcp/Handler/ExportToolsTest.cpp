// Frames, the preset list and exports through the handler, into a home folder of the test's own.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "core/Project/ExportPreset.h"
#include "core/Util/ExportLedger.h"
#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

class ExportToolsTest : public HandlerTest {
 protected:
  void SetUp() override {
    id = backend->addProject("Demo", 12.5);
    DemoProject& project = backend->projects[id];
    project.export_ = ExportSettings(ExportPreset::x(), true);
  }
  fs::path exports() const { return home.path() / "Videos" / "Vexmara" / "Exports"; }
  JSONValue exportWith(std::string_view more) {
    return call("export", fmt::format(R"({{"project_id": "{}"{}}})", id, more));
  }
  ExportSettings lastSettings() const { return backend->seen().exports.back().first; }

  std::string id;
};

TEST_F(ExportToolsTest, RenderFrameClampsTheWidthAndCaptionsTheTime) {
  for (std::string_view width : {"10", "10000", "640.5", "700"}) {
    const JSONValue result =
        call("render_frame", fmt::format(R"({{"project_id": "{}", "time": 0, "max_width": {}}})", id, width));
    EXPECT_EQ(summaryOf(result), "Frame at 0.00 s");
  }
  // The video's last moment is a frame of it.
  EXPECT_EQ(summaryOf(call("render_frame", fmt::format(R"({{"project_id": "{}", "time": 12.5}})", id))),
            "Frame at 12.50 s");
  const auto frames = backend->seen().frames;
  EXPECT_EQ(frames, (std::vector<std::pair<double, std::int64_t>>{
                        {0, 64}, {0, 3840}, {0, 1280}, {0, 700}, {12.5, 1280}}));
}

TEST_F(ExportToolsTest, PresetListShowsEveryPresetInOrder) {
  const JSONValue result = call("list_export_presets");
  EXPECT_EQ(summaryOf(result), "12 presets");
  const auto& presets = *dataOf(result)["presets"]->asArray();
  ASSERT_EQ(presets.size(), ExportPreset::all().size());
  EXPECT_EQ(presets.back(), JSONValue::object({{"id", "gif"},
                                               {"name", "GIF"},
                                               {"width", 960},
                                               {"height", 540},
                                               {"fps", 15},
                                               {"codec", "h264"},
                                               {"container", "gif"}}));
  EXPECT_TRUE(backend->log().empty() || backend->log().back() != "open");
}

TEST_F(ExportToolsTest, APresetExportsIntoTheDefaultFolderWithoutWatermarkAndForwardsProgress) {
  const JSONValue result = exportWith(R"(, "preset": "web", "width": 10)");
  ASSERT_EQ(failureOf(result), Failure{});
  const fs::path expected = exports() / "Demo — Web.mp4";
  EXPECT_EQ(summaryOf(result), "Exported " + expected.string());
  EXPECT_EQ(
      dataOf(result),
      JSONValue::object(
          {{"path", expected.string()}, {"bytes", 5}, {"duration", 12.5}, {"width", 1280}, {"height", 720}}));
  EXPECT_EQ(lastSettings(), ExportSettings(ExportPreset::web(), false));
  std::ifstream written(expected);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "movie");
  EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{{0.5, "Encoding"}}));
  // Only the finished file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(exports()), {}), 1);

  EXPECT_EQ(summaryOf(exportWith(R"(, "preset": "web")")),
            "Exported " + (exports() / "Demo — Web 2.mp4").string());
}

TEST_F(ExportToolsTest, CustomSettingsChangeTheDocumentsOwn) {
  struct Case {
    std::string more;
    Size2 size;
    std::int64_t fps;
    VideoCodecChoice codec;
    ExportContainer container;
    std::optional<std::string> presetID;
    std::string fileName;
  };
  const std::vector<Case> cases = {
      // The document's own settings name their preset; fps alone is no custom setting.
      {R"(, "fps": 60)", {1920, 1080}, 30, VideoCodecChoice::h264, ExportContainer::mp4, "x", "Demo — X.mp4"},
      {R"(, "width": 1921, "height": 1081)",
       {1920, 1080},
       30,
       VideoCodecChoice::h264,
       ExportContainer::mp4,
       std::nullopt,
       "Demo — 1920x1080.mp4"},
      // One side alone: the other keeps the picture's shape.
      {R"(, "width": 1280)",
       {1280, 720},
       30,
       VideoCodecChoice::h264,
       ExportContainer::mp4,
       std::nullopt,
       "Demo — 1280x720.mp4"},
      {R"(, "height": 540)",
       {960, 540},
       30,
       VideoCodecChoice::h264,
       ExportContainer::mp4,
       std::nullopt,
       "Demo — 960x540.mp4"},
      {R"(, "width": 64, "height": 7680, "fps": 120, "codec": "proRes422", "container": "mov", "preset": 5)",
       {64, 7680},
       120,
       VideoCodecChoice::proRes422,
       ExportContainer::mov,
       std::nullopt,
       "Demo — 64x7680.mov"},
      {R"(, "codec": 5, "container": "gif", "fps": 1)",
       {1920, 1080},
       1,
       VideoCodecChoice::h264,
       ExportContainer::gif,
       std::nullopt,
       "Demo — 1920x1080.gif"},
  };
  for (const Case& c : cases) {
    const JSONValue result = exportWith(c.more);
    ASSERT_EQ(failureOf(result), Failure{}) << c.more;
    const ExportSettings settings = lastSettings();
    EXPECT_EQ(settings.size, c.size) << c.more;
    EXPECT_EQ(settings.fps, c.fps) << c.more;
    EXPECT_EQ(settings.codec, c.codec) << c.more;
    EXPECT_EQ(settings.container, c.container) << c.more;
    EXPECT_EQ(settings.presetID, c.presetID) << c.more;
    EXPECT_FALSE(settings.includeWatermark);
    EXPECT_EQ(*dataOf(result)["path"], JSONValue((exports() / c.fileName).string())) << c.more;
  }
}

TEST_F(ExportToolsTest, ARequestedPathIsUsedExactlyAndNeverOverwritten) {
  const fs::path wanted = home.path() / "out" / "launch.mp4";
  const std::string more = fmt::format(R"(, "output_path": "{}")", wanted.string());
  EXPECT_EQ(*dataOf(exportWith(more))["path"], JSONValue(wanted.string()));
  EXPECT_EQ(*dataOf(exportWith(more))["path"], JSONValue((home.path() / "out" / "launch 2.mp4").string()));
  // The exporter wrote a hidden sibling, not the name itself, through the checked folder's
  // descriptor rather than its path.
  const fs::path written = backend->seen().exports.back().second;
  EXPECT_TRUE(written.parent_path().string().starts_with("/proc/self/fd/")) << written;
  EXPECT_TRUE(ExportLedger::isPartialName(written.filename().string())) << written;

  // A GIF's name for a MOV export (a preset's container as much as one asked for) is refused
  // before the backend is asked.
  const std::size_t exports = backend->seen().exports.size();
  const fs::path gif = home.path() / "gifs" / "launch.gif";
  EXPECT_EQ(failureOf(exportWith(fmt::format(R"(, "container": "mov", "output_path": "{}")", gif.string()))),
            (Failure{"invalid_arguments",
                     "output_path ends in .gif, but the export's container is mov. End the path in .mov, or "
                     "export with container gif."}));
  EXPECT_EQ(failureOf(exportWith(fmt::format(R"(, "preset": "gif", "output_path": "{}")",
                                             (home.path() / "gifs" / "launch.mp4").string()))),
            (Failure{"invalid_arguments",
                     "output_path ends in .mp4, but the export's container is gif. End the path in .gif, or "
                     "export with container mp4."}));
  EXPECT_EQ(backend->seen().exports.size(), exports);
  EXPECT_FALSE(fs::exists(gif.parent_path()));
}

TEST_F(ExportToolsTest, AFailedExportLeavesNothingBehind) {
  backend->exportError = MCPToolError(MCPErrorCode::failed, "Could not write the export: disk full");
  EXPECT_EQ(failureOf(exportWith("")), (Failure{"failed", "Could not write the export: disk full"}));
  EXPECT_TRUE(fs::is_empty(exports()));

  // A backend that throws part way (the application quitting under the export) leaves no empty
  // reservation at the asked name either.
  backend->exportError.reset();
  backend->exportThrows = true;
  const fs::path wanted = home.path() / "out" / "quit.mp4";
  EXPECT_EQ(failureOf(exportWith(fmt::format(R"(, "output_path": "{}")", wanted.string()))),
            (Failure{"failed", "Vexmara is quitting."}));
  EXPECT_TRUE(fs::is_empty(wanted.parent_path()));
}

// A NUL makes the kernel see a shorter name than the one checked: "Videos\0.mp4" is the existing
// folder "Videos" (numbering never ends), and "..\0x" is "..", outside home.
TEST_F(ExportToolsTest, ControlCharactersInTheRequestedPathAreRefusedBeforeAnythingIsMade) {
  fs::create_directories(home.path() / "Videos");
  const std::string refused = "output_path can't contain control characters.";
  for (const std::string& path :
       {home.path().string() + "/Videos\\u0000.mp4", home.path().string() + "/..\\u0000x/escaped.mp4",
        home.path().string() + "/a\\nb.mp4", home.path().string() + "/tab\\u007f.mp4",
        // C1 controls, line and paragraph separators, direction marks, overrides and isolates.
        home.path().string() + "/next\\u0085line.mp4", home.path().string() + "/c1\\u009f.mp4",
        home.path().string() + "/a\\u2028b.mp4", home.path().string() + "/a\\u2029b.mp4",
        home.path().string() + "/clip\\u202egpj.exe", home.path().string() + "/a\\u202ab.mp4",
        home.path().string() + "/a\\u2066b\\u2069.mp4", home.path().string() + "/a\\u200fb.mp4",
        home.path().string() + "/a\\u061cb.mp4"}) {
    EXPECT_EQ(failureOf(exportWith(fmt::format(R"(, "output_path": "{}")", path))),
              (Failure{"invalid_arguments", refused}))
        << path;
  }
  EXPECT_TRUE(backend->seen().exports.empty());
  EXPECT_FALSE(fs::exists(home.path().parent_path() / "escaped.mp4"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), {}), 1);  // Videos alone

  // The next export is not kept waiting behind a call that never ended.
  EXPECT_EQ(failureOf(exportWith("")), Failure{});
}

TEST_F(ExportToolsTest, AProjectNameWithControlCharactersMakesAPlainFileName) {
  backend->projects[id].name = std::string("Demo\0x\ny", 8);
  ASSERT_EQ(failureOf(exportWith(R"(, "preset": "web")")), Failure{});
  EXPECT_TRUE(fs::exists(exports() / "Demo-x-y — Web.mp4"));
  backend->projects[id].name = "Caf\u00E9\u202Egpj\u2028.exe";
  ASSERT_EQ(failureOf(exportWith(R"(, "preset": "web")")), Failure{});
  EXPECT_TRUE(fs::exists(exports() / "Caf\u00E9-gpj-.exe — Web.mp4"));
}

// A path of another kind is a mistake, not a wish for the default folder.
TEST_F(ExportToolsTest, AnOutputPathThatIsNotATextIsRefused) {
  for (const std::string_view value : {"42", "true", "[\"/tmp/a.mp4\"]", "{}"}) {
    EXPECT_EQ(failureOf(exportWith(fmt::format(R"(, "output_path": {})", value))),
              (Failure{"invalid_arguments", "output_path must be a text."}))
        << value;
  }
  EXPECT_TRUE(backend->seen().exports.empty());
  EXPECT_TRUE(!fs::exists(exports()) || fs::is_empty(exports()));
  // null is what many clients send for a value left out.
  EXPECT_EQ(failureOf(exportWith(R"(, "output_path": null)")), Failure{});
}

TEST_F(ExportToolsTest, NumberingGivesUpAfterTenThousandTakenNames) {
  fs::create_directories(exports());
  std::ofstream(exports() / "Demo — Web.mp4");
  for (int n = 2; n <= 10000; ++n) std::ofstream(exports() / fmt::format("Demo — Web {}.mp4", n));
  EXPECT_EQ(failureOf(exportWith(R"(, "preset": "web")")),
            (Failure{"failed", "Can't find a free name for " + (exports() / "Demo — Web.mp4").string() +
                                   ": the first 10000 are taken."}));
  EXPECT_TRUE(backend->seen().exports.empty());
}

}  // namespace
}  // namespace vx::testing
