#pragma once
// Small projects for export tests: a package whose screen recordings are flat-coloured movies made
// by the ffmpeg tool, a project that shows them edge to edge over a background of the same colour,
// and readers of what an export wrote.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/Export/Exporter.h"
#include "render/Source/VideoFrameSource.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MovieProbe.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::testing {

struct RGB {
  int r = 0, g = 0, b = 0;
};

inline bool near(const RGB& a, const RGB& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const RGB& c) { return fmt::format("({}, {}, {})", c.r, c.g, c.b); }

// The full-range colour of pixel (x, y) of the frame shown at `at` seconds.
inline std::optional<RGB> pixelOfMovie(const std::filesystem::path& movie, double at, int x, int y) {
  const std::string out = runCommand(
      fmt::format("ffmpeg -nostdin -v error -ss {} -i {} -frames:v 1 -vf "
                  "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24 "
                  "-f rawvideo - 2>/dev/null",
                  at, quoted(movie)));
  const ProbedMovie probed = probeMovie(movie).value_or(ProbedMovie{});
  const ProbedStream* video = probed.video();
  if (!video || video->width <= 0) return std::nullopt;
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(video->width) + static_cast<std::size_t>(x)) *
      3;
  if (out.size() < i + 3) return std::nullopt;
  return RGB{static_cast<unsigned char>(out[i]), static_cast<unsigned char>(out[i + 1]),
             static_cast<unsigned char>(out[i + 2])};
}

// The colour at the centre of a recording's picture at `at` as the exporter's frame source gives it:
// what the renderer was handed, so what an export of a flat recording should show.
inline std::optional<RGB> sourceColour(const std::filesystem::path& movie, double at) {
  auto source = VideoFrameSource::open(movie);
  if (!source) return std::nullopt;
  auto picture = (*source)->frame(at);
  if (!picture || !*picture) return std::nullopt;
  const PixelBuffer& p = **picture;
  const std::uint8_t* px =
      p.bytes.data() + static_cast<std::size_t>(p.height / 2) * p.bytesPerRow + (p.width / 2) * 4;
  return RGB{px[2], px[1], px[0]};
}

// Each packet's flags ("K__" for a key frame), in decoding order.
inline std::vector<std::string> packetFlags(const std::filesystem::path& movie) {
  const std::string out =
      runCommand("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                 quoted(movie) + " 2>/dev/null");
  std::vector<std::string> flags;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) flags.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return flags;
}

// The offsets of the top-level boxes "moov" and "mdat" of an MPEG-4 or QuickTime file.
struct BoxOrder {
  long moov = -1;
  long mdat = -1;
};
inline BoxOrder topLevelBoxes(const std::filesystem::path& movie) {
  std::ifstream in(movie, std::ios::binary);
  BoxOrder order;
  long offset = 0;
  for (;;) {
    unsigned char header[8];
    if (!in.read(reinterpret_cast<char*>(header), 8)) break;
    std::uint64_t size = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                         (std::uint64_t{header[2]} << 8) | header[3];
    const std::string type(reinterpret_cast<char*>(header + 4), 4);
    if (size == 1) {
      unsigned char large[8];
      if (!in.read(reinterpret_cast<char*>(large), 8)) break;
      size = 0;
      for (unsigned char byte : large) size = (size << 8) | byte;
    }
    if (type == "moov" && order.moov < 0) order.moov = offset;
    if (type == "mdat" && order.mdat < 0) order.mdat = offset;
    if (size < 8) break;
    offset += static_cast<long>(size);
    in.seekg(offset);
  }
  return order;
}

// Files in `folder` whose names start with a dot: what a failed export might leave.
inline std::vector<std::string> hiddenFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') names.push_back(name);
  }
  return names;
}

class ExportFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 90;

  void SetUp() override {
    folder = makeTestFolder("export");
    ASSERT_FALSE(folder.empty());
    package = ProjectPackage{folder / "demo.recproj"};
    std::filesystem::create_directories(package.assetsURL());
    project.sourceSize = {kWidth, kHeight};
    project.canvas = {kWidth, kHeight};
    project.screen = ScreenStyle::flat();
    project.cursor.clickSound = false;
    project.export_ = ExportSettings({kWidth, kHeight}, 30, VideoCodecChoice::h264, ExportContainer::mp4,
                                     ContentFit::fill, 2'000'000, false, std::nullopt, false);
    setScreenColour(screenColour);
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Fills the canvas with one colour whatever the layout: the background matches the screen.
  void setScreenColour(RGB c) {
    screenColour = c;
    shownColour = c;
    project.background = BackgroundStyle::solid({c.r / 255.0, c.g / 255.0, c.b / 255.0, 1});
  }

  // A flat-coloured screen recording in the package, `seconds` long at 30 fps.
  void addMovie(const std::string& asset, RGB c, double seconds, int width = kWidth, int height = kHeight) {
    const std::filesystem::path file = package.assetURL(asset);
    runCommand(fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0x{:02x}{:02x}{:02x}:s={}x{}:r=30:d={} -vf "
        "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p -colorspace bt709 -color_primaries bt709 "
        "-color_trc bt709 -color_range tv -c:v libx264 -preset ultrafast -qp 0 {} 2>&1",
        c.r, c.g, c.b, width, height, seconds, quoted(file)));
    ASSERT_TRUE(std::filesystem::exists(file)) << "ffmpeg made no " << asset;
    // The frame source's conversion is the export's input: what a picture should come back as.
    if (const auto decoded = sourceColour(file, 0)) {
      if (c.r == screenColour.r && c.g == screenColour.g && c.b == screenColour.b) {
        shownColour = *decoded;
        project.background =
            BackgroundStyle::solid({decoded->r / 255.0, decoded->g / 255.0, decoded->b / 255.0, 1});
      }
      decodedColours[asset] = *decoded;
    }
  }

  // One clip over `seconds` of "screen.mov".
  void useOneMovie(double seconds, double movieSeconds = -1) {
    addMovie("screen.mov", screenColour, movieSeconds > 0 ? movieSeconds : std::max(seconds, 0.1));
    project.timeline = Timeline("screen.mov", seconds);
    project.assetDurations["screen.mov"] = movieSeconds > 0 ? movieSeconds : seconds;
  }

  std::unique_ptr<Exporter> exporter(std::optional<ExportSettings> settings = std::nullopt) {
    auto made = Exporter::make(project, package, settings);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message());
    return made ? std::move(*made) : nullptr;
  }

  std::expected<std::filesystem::path, ExportFailure> exportMovie(
      const std::filesystem::path& to, std::optional<ExportSettings> settings = std::nullopt,
      const Exporter::Progress& progress = {}) {
    auto e = exporter(settings);
    if (!e) return std::unexpected(ExportError::writerFailed("no exporter"));
    return e->exportTo(to, progress);
  }

  std::filesystem::path folder;
  ProjectPackage package;
  DemoProject project;
  RGB screenColour{200, 100, 50};
  // The screen colour as the frame source decodes it.
  RGB shownColour{200, 100, 50};
  std::map<std::string, RGB> decodedColours;
};

}  // namespace vx::testing
