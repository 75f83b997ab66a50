// The movie export with frames in flight against the same export drawn one frame at a time.
#include <gtest/gtest.h>

#include <fstream>

#include "render/Export/Exporter.h"
#include "render/GPU/GLRenderer.h"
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
  std::expected<std::filesystem::path, ExportFailure> exportWith(int framesInFlight,
                                                                 const std::filesystem::path& to,
                                                                 ExportSettings settings,
                                                                 const Exporter::Progress& progress = {},
                                                                 GLRenderer* renderer = nullptr) {
    auto made = Exporter::make(project, package, settings, renderer);
    if (!made) return std::unexpected(made.error());
    auto& e = *made;
    e->setFramesInFlight(framesInFlight);
    cancelling = e.get();
    return e->exportTo(to, progress);
  }

  Exporter* cancelling = nullptr;
};

// A long export through the ring gives every frame, in order, exactly as the export that draws
// one frame at a time: for the encoder's planes (H.264) and for the BGRA picture (ProRes), and
// with the decoder's planes uploaded (as on a GPU) by an exporter drawing with the caller's
// renderer on the caller's thread.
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
  };
  for (const Case& c :
       {Case{"H.264", VideoCodecChoice::h264, nullptr}, Case{"ProRes", VideoCodecChoice::proRes422, nullptr},
        Case{"H.264 from planes", VideoCodecChoice::h264, planesRenderer->get()}}) {
    SCOPED_TRACE(c.name);
    const auto codec = c.codec;
    ExportSettings settings = project.export_;
    settings.codec = codec;
    settings.container = codec == VideoCodecChoice::h264 ? ExportContainer::mp4 : ExportContainer::mov;
    const std::string extension = codec == VideoCodecChoice::h264 ? ".mp4" : ".mov";
    const auto serial = folder / ("serial" + extension);
    const auto ring = folder / ("ring" + extension);
    auto one = exportWith(1, serial, settings, {}, c.renderer);
    ASSERT_TRUE(one) << one.error().message();
    auto three = exportWith(3, ring, settings, {}, c.renderer);
    ASSERT_TRUE(three) << three.error().message();
    const auto expected = frameChecksums(serial);
    ASSERT_EQ(std::ssize(expected), static_cast<std::ptrdiff_t>(kSeconds * 30));
    EXPECT_EQ(frameChecksums(ring), expected);
    // The frames differ from each other: a slot read back before it was drawn would show.
    EXPECT_NE(expected[10], expected[11]);
  }
}

// A cancel while frames are in flight, and a write the file system refuses, end the export with
// the earlier file kept and nothing left behind.
TEST_F(FramesInFlightExportTest, ACancelOrAFailedWriteKeepsTheEarlierFile) {
  useMovingProject(4);
  struct Case {
    const char* name;
    bool cancels;
  };
  for (const Case& c : {Case{"cancel", true}, Case{"full disk", false}}) {
    SCOPED_TRACE(c.name);
    const auto file = folder / "earlier.mp4";
    std::ofstream(file) << "the earlier export";
    std::expected<std::filesystem::path, ExportFailure> ended = std::unexpected(ExportError::noVideoTrack());
    if (c.cancels) {
      ended = exportWith(3, file, project.export_, [&](const ExportProgress& p) {
        if (p.framesWritten >= 30) cancelling->cancel();
      });
    } else {
      ended = testing::withFileSizeLimit(16 * 1024, [&] { return exportWith(3, file, project.export_); });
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

}  // namespace frames_in_flight_tests
}  // namespace vx
