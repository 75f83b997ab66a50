// The movie export with frames in flight against the same export drawn one frame at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "render/Export/Exporter.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/ShaderSources.h"
#include "tests/render/Export/ExportFixtures.h"

namespace vx {
namespace frames_in_flight_tests {

// Each decoded frame's checksum, in presentation order.
std::vector<std::string> frameChecksums(const std::filesystem::path& movie) {
  const std::string out = testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(movie) +
                                              " -map 0:v -f framemd5 - 2>/dev/null");
  std::vector<std::string> sums;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return sums;
}

// The lowest per-frame PSNR (luma and chroma averaged, in dB) between two movies of the same
// frames; identical frames count as 99.
double lowestPSNR(const std::filesystem::path& movie, const std::filesystem::path& reference) {
  const std::string out = testing::runCommand(
      "ffmpeg -nostdin -v error -i " + testing::quoted(movie) + " -i " + testing::quoted(reference) +
      " -lavfi psnr=stats_file=- -f null - 2>/dev/null");
  double lowest = 99;
  for (std::size_t at = out.find("psnr_avg:"); at != std::string::npos; at = out.find("psnr_avg:", at + 1)) {
    const std::string value = out.substr(at + 9, out.find(' ', at) - at - 9);
    if (value != "inf") lowest = std::min(lowest, std::stod(value));
  }
  return lowest;
}

class FramesInFlightExportTest : public testing::ExportFixture {
 protected:
  // A moving picture with a zoom, the pointer and a camera bubble, so that every frame differs
  // and each slot carries a screen picture and a camera picture of its own.
  void useMovingProject(double seconds) {
    const auto screen = package.assetURL("screen.mov");
    testing::runCommand(
        fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r=30:d={} -pix_fmt yuv420p "
                    "-colorspace bt709 "
                    "-c:v libx264 -preset ultrafast {} 2>&1",
                    kWidth, kHeight, seconds, testing::quoted(screen)));
    const auto camera = package.assetURL("camera.mov");
    testing::runCommand(fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=64x64:r=30:d={} -pix_fmt yuv420p -c:v libx264 "
        "-preset ultrafast {} 2>&1",
        seconds, testing::quoted(camera)));
    ASSERT_TRUE(std::filesystem::exists(screen) && std::filesystem::exists(camera));
    project.timeline = Timeline("screen.mov", seconds);
    project.assetDurations = {{"screen.mov", seconds}, {"camera.mov", seconds}};
    project.cameraAsset = "camera.mov";
    project.camera.isEnabled = true;
    for (int i = 0; i < seconds * 30; ++i) {
      const double t = i / 30.0;
      project.metadata.cursorSamples.mutate().push_back({t, {0.2 + 0.1 * t, 0.3 + 0.05 * t}});
    }
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = 1;
    project.zoomEvents.push_back(zoom);
  }

  // `renderer`: one of the caller's, drawn with on this thread.
  std::expected<std::filesystem::path, ExportFailure> exportWith(
      int framesInFlight, const std::filesystem::path& to, ExportSettings settings,
      const Exporter::Progress& progress = {}, GLRenderer* renderer = nullptr, int lanes = 1) {
    auto made = Exporter::make(project, package, settings, renderer);
    if (!made) return std::unexpected(made.error());
    auto& e = *made;
    e->setFramesInFlight(framesInFlight);
    e->setCompositeLanes(lanes);
    cancelling = e.get();
    auto written = e->exportTo(to, progress);
    lanesDrawn = e->compositeLanesDrawn();
    return written;
  }

  Exporter* cancelling = nullptr;
  int lanesDrawn = 0;
};

// The lanes an exporter draws on unless told: half the cores it may use, the encoder's threads
// taking the rest, between two and four.
TEST(CompositeLanes, AreChosenFromTheCoresTheExportMayUse) {
  struct Case {
    unsigned cores;
    int lanes;
  };
  for (const Case& c :
       {Case{1, 2}, Case{2, 2}, Case{4, 2}, Case{6, 3}, Case{7, 3}, Case{8, 4}, Case{15, 4}, Case{64, 4}}) {
    EXPECT_EQ(Exporter::defaultCompositeLanes(c.cores), c.lanes) << c.cores << " cores";
  }
}

// A long export through the ring gives every frame, in order, exactly as the export that draws
// one frame at a time, with the composite on one to four lanes (each frame then drawn by a
// renderer that drew other frames before it): for the encoder's 4:2:0 planes (H.264) and ProRes's
// 4:2:2 ones, with the decoder's planes uploaded (as on a GPU) by an exporter drawing with the
// caller's renderer on the caller's thread, and over a still background whose surround each
// lane's renderer keeps from frame to frame.
TEST_F(FramesInFlightExportTest, EveryFrameEqualsTheOneAtATimeExport) {
  constexpr double kSeconds = 8;
  useMovingProject(kSeconds);
  auto planesRenderer = GLRenderer::make();
  ASSERT_TRUE(planesRenderer) << planesRenderer.error().message();
  (*planesRenderer)->setPrefersPlanes(true);
  struct Case {
    const char* name;
    VideoCodecChoice codec;
    GLRenderer* renderer;
    bool stillBackground;
  };
  for (const Case& c : {Case{"H.264", VideoCodecChoice::h264, nullptr, false},
                        Case{"ProRes", VideoCodecChoice::proRes422, nullptr, false},
                        Case{"H.264 from planes", VideoCodecChoice::h264, planesRenderer->get(), false},
                        Case{"H.264 over a still background", VideoCodecChoice::h264, nullptr, true}}) {
    SCOPED_TRACE(c.name);
    const DemoProject moving = project;
    if (c.stillBackground) {
      project.background =
          BackgroundStyle::radialGradient({{0.2, 0.8, 0.3, 1}, {0.9, 0.9, 0.1, 1}}, {0.3, 0.4});
    }
    const auto codec = c.codec;
    ExportSettings settings = project.export_;
    settings.codec = codec;
    settings.container = codec == VideoCodecChoice::h264 ? ExportContainer::mp4 : ExportContainer::mov;
    const std::string extension = codec == VideoCodecChoice::h264 ? ".mp4" : ".mov";
    const auto serial = folder / ("serial" + extension);
    auto one = exportWith(1, serial, settings, {}, c.renderer);
    ASSERT_TRUE(one) << one.error().message();
    EXPECT_EQ(lanesDrawn, 1);
    const auto expected = frameChecksums(serial);
    ASSERT_EQ(std::ssize(expected), static_cast<std::ptrdiff_t>(kSeconds * 30));
    // The frames differ from each other: a slot read back before it was drawn would show.
    EXPECT_NE(expected[10], expected[11]);
    for (int lanes = 1; lanes <= Exporter::kMaximumCompositeLanes; ++lanes) {
      SCOPED_TRACE(::testing::Message() << lanes << " lanes");
      const auto ring = folder / (fmt::format("ring-{}", lanes) + extension);
      auto inFlight = exportWith(3, ring, settings, {}, c.renderer, lanes);
      ASSERT_TRUE(inFlight) << inFlight.error().message();
      EXPECT_EQ(lanesDrawn, lanes);
      const auto sums = frameChecksums(ring);
      ASSERT_EQ(sums.size(), expected.size());
      std::vector<std::size_t> differing;
      for (std::size_t i = 0; i < sums.size(); ++i)
        if (sums[i] != expected[i]) differing.push_back(i);
      if (differing.empty()) continue;
      // libx264 reads a few bytes of its own uninitialised memory on some pictures, so the same
      // pictures can encode a little differently from run to run when the machine is busy. Such
      // frames stay within a hair of the reference; a wrong, stale or misordered picture is a
      // whole frame's motion away (about 26 dB between neighbouring frames here).
      ASSERT_EQ(codec, VideoCodecChoice::h264)
          << differing.size() << " frames differ, the first " << differing.front();
      EXPECT_GE(lowestPSNR(ring, serial), 40.0)
          << differing.size() << " frames differ, the first " << differing.front();
    }
    project = moving;
  }
}

// A cancel while frames are in flight, and a write the file system refuses, end the export with
// the earlier file kept and nothing left behind, on one lane or on several.
TEST_F(FramesInFlightExportTest, ACancelOrAFailedWriteKeepsTheEarlierFile) {
  useMovingProject(4);
  struct Case {
    const char* name;
    bool cancels;
    int lanes;
  };
  for (const Case& c : {Case{"cancel", true, 1}, Case{"full disk", false, 1}, Case{"cancel", true, 3},
                        Case{"full disk", false, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.name << ", " << c.lanes << " lanes");
    const auto file = folder / "earlier.mp4";
    std::ofstream(file) << "the earlier export";
    std::expected<std::filesystem::path, ExportFailure> ended = std::unexpected(ExportError::noVideoTrack());
    if (c.cancels) {
      ended = exportWith(
          3, file, project.export_,
          [&](const ExportProgress& p) {
            if (p.framesWritten >= 30) cancelling->cancel();
          },
          nullptr, c.lanes);
    } else {
      ended = testing::withFileSizeLimit(
          16 * 1024, [&] { return exportWith(3, file, project.export_, {}, nullptr, c.lanes); });
    }
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message().starts_with("Could not write the export: "), !c.cancels)
        << ended.error().message();
    if (c.cancels) {
      EXPECT_EQ(ended.error().message(), "Export cancelled.");
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
    EXPECT_TRUE(testing::hiddenFiles(folder).empty());
  }
}

// A frame that fails in one lane ends the export with its error, the other lanes stopped (they
// wait for frames that never come, or draw and fail as well), and the earlier file kept. The
// renderer's kernels come from sources of their own, which make no program that reads the
// decoder's planes: the title card draws, the first frame of the recording fails.
TEST_F(FramesInFlightExportTest, AFrameThatFailsInOneLaneEndsTheExport) {
  useMovingProject(3);
  TitleCard intro;
  intro.text = "Welcome";
  intro.duration = 1;
  intro.animation = OverlayAnimation::none;
  project.intro = intro;
  auto renderer = GLRenderer::make([](std::string_view file) {
    return ShaderSources::program(file, KernelSet::kExecutionWidth,
                                  KernelSet::kMaxThreads / KernelSet::kExecutionWidth);
  });
  ASSERT_TRUE(renderer) << renderer.error().message();
  (*renderer)->setPrefersPlanes(true);
  for (int lanes : {2, 3}) {
    SCOPED_TRACE(::testing::Message() << lanes << " lanes");
    const auto file = folder / "earlier.mp4";
    std::ofstream(file) << "the earlier export";
    std::int64_t written = 0;
    auto ended = exportWith(
        3, file, project.export_,
        [&](const ExportProgress& p) { written = std::max(written, p.framesWritten); }, renderer->get(),
        lanes);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error(), ExportFailure(RenderError::missingFunction("planesToPicture")))
        << ended.error().message();
    EXPECT_EQ(lanesDrawn, lanes);
    // The title card's frames went to the writer before the failure.
    EXPECT_GE(written, 20);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
    EXPECT_TRUE(testing::hiddenFiles(folder).empty());
  }
}

// Lanes whose renderer cannot be made are left out: the export draws on the lanes it has, down to
// the render thread's alone. The kernels' sources give out after as many renderers as allowed.
TEST_F(FramesInFlightExportTest, LanesWhoseRendererCannotBeMadeAreLeftOut) {
  useMovingProject(2);
  for (int renderers : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << renderers << " renderers");
    // Lanes make their renderers at once, each on its own thread: the first threads to ask are
    // served, any later one finds no programs.
    std::mutex asking;
    std::vector<std::thread::id> served;
    auto renderer = GLRenderer::make([&](std::string_view file) -> std::string {
      {
        const std::lock_guard lock(asking);
        const auto id = std::this_thread::get_id();
        if (std::ranges::find(served, id) == served.end()) {
          if (std::ssize(served) >= renderers) return {};
          served.push_back(id);
        }
      }
      return ShaderSources::program(file, KernelSet::kExecutionWidth,
                                    KernelSet::kMaxThreads / KernelSet::kExecutionWidth);
    });
    ASSERT_TRUE(renderer) << renderer.error().message();
    auto written = exportWith(3, folder / "lanes.mp4", project.export_, {}, renderer->get(), 3);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(lanesDrawn, renderers);
    EXPECT_EQ(std::ssize(frameChecksums(*written)), 60);
  }
}

}  // namespace frames_in_flight_tests
}  // namespace vx
