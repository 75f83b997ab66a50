// GIF encoding of a 5 s, 640×360 screen-like animation at 15 fps: our encoder (a palette per frame,
// changed rectangles only; one frame quantised at a time, or four side by side) beside ffmpeg's
// two-pass palettegen/paletteuse on the same frames in the same run. ffmpeg's time includes starting the process and reading the raw frames from a file,
// which is small beside its encoding. Counters: "fileKB" (the GIF's size), "framesPerSecond"
// (frames encoded per second of wall time) and "meanError" (the mean difference per channel, 0…255,
// between the source frames and the GIF's frames as ffmpeg decodes them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "core/Util/FileDescriptor.h"
#include "platform/image/GIFEncoder.h"
#include "platform/image/GIFTiming.h"

namespace vx::GIFBenches {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360, kFPS = 15;
constexpr int kFrames = 5 * kFPS;

// A desktop: a gradient wallpaper, a window of text-like rows dragged slowly across it, a line of
// text being typed and a pointer moving over everything.
PixelBuffer screenFrame(int n) {
  PixelBuffer picture = PixelBuffer::make(kWidth, kHeight);
  const int windowX = 60 + n * 2, windowY = 50 + n, windowW = 300, windowH = 200;
  const int typed = n * 3;
  const int pointerX = 100 + n * 5 % 500, pointerY = 300 - n * 3 % 250;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = picture.bytes.data() + y * picture.bytesPerRow + x * 4;
      int r = 40 + 120 * x / kWidth, g = 60 + 100 * y / kHeight, b = 160 - 60 * x / kWidth;
      if (x >= windowX && x < windowX + windowW && y >= windowY && y < windowY + windowH) {
        const int wx = x - windowX, wy = y - windowY;
        r = g = b = 245;
        if (wy < 20) r = g = b = 210;
        const bool row = wy > 28 && (wy - 28) % 14 < 8;
        const bool glyph = ((wx / 5 + wy / 14 * 7) * 2654435761u >> 29) % 3 != 0 && (wx % 5) != 4;
        if (row && glyph && wx > 8 && wx < windowW - 8) {
          const bool typedRow = (wy - 28) / 14 == 5;
          if (!typedRow || wx < typed) r = g = b = 30;
        }
      }
      if (x >= pointerX && x < pointerX + 12 && y >= pointerY && y < pointerY + 18 &&
          x - pointerX <= y - pointerY)
        r = g = b = 0;
      p[0] = static_cast<std::uint8_t>(b);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(r);
      p[3] = 255;
    }
  }
  return picture;
}

const std::vector<PixelBuffer>& frames() {
  static const std::vector<PixelBuffer> all = [] {
    std::vector<PixelBuffer> made;
    for (int n = 0; n < kFrames; ++n) made.push_back(screenFrame(n));
    return made;
  }();
  return all;
}

// The GIF's frames as ffmpeg shows them, against the sources.
double meanError(const fs::path& gif) {
  const std::string command =
      "ffmpeg -nostdin -v error -i '" + gif.string() + "' -f rawvideo -pix_fmt rgb24 -";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string decoded;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) decoded.append(buffer, n);
  ::pclose(pipe);
  const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
  if (decoded.size() < frameBytes * kFrames) return -1;
  double sum = 0;
  for (int f = 0; f < kFrames; ++f) {
    const PixelBuffer& source = frames()[static_cast<std::size_t>(f)];
    const auto* rgb =
        reinterpret_cast<const std::uint8_t*>(decoded.data()) + frameBytes * static_cast<std::size_t>(f);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i) {
      const std::uint8_t* bgra = source.bytes.data() + i * 4;
      sum += std::abs(rgb[i * 3] - bgra[2]) + std::abs(rgb[i * 3 + 1] - bgra[1]) +
             std::abs(rgb[i * 3 + 2] - bgra[0]);
    }
  }
  return sum / (static_cast<double>(frameBytes) * kFrames);
}

void report(benchmark::State& state, const fs::path& gif) {
  state.counters["fileKB"] = static_cast<double>(fs::file_size(gif)) / 1024.0;
  state.counters["meanError"] = meanError(gif);
  state.counters["framesPerSecond"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GIFEncoder(benchmark::State& state) {
  const auto& pictures = frames();
  const fs::path gif = bench::runFolder() / "ours.gif";
  GIFEncoder::Options options;
  options.dithering = static_cast<float>(state.range(0)) / 100.0f;
  options.workers = static_cast<int>(state.range(1));
  for (auto _ : state) {
    FileDescriptor fd(::open(gif.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    auto encoder = GIFEncoder::start(fd.get(), kWidth, kHeight, options);
    if (!encoder) {
      state.SkipWithError(encoder.error().message().c_str());
      return;
    }
    for (int n = 0; n < kFrames; ++n) {
      if (!encoder->addFrame(pictures[static_cast<std::size_t>(n)], GIFTiming::delay(n, kFPS))) {
        state.SkipWithError("frame not added");
        return;
      }
    }
    if (!encoder->finish()) state.SkipWithError("not finished");
  }
  report(state, gif);
}
BENCHMARK(BM_GIFEncoder)
    ->ArgNames({"dither%", "workers"})
    ->Args({100, 1})
    ->Args({0, 1})
    ->Args({100, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_FFmpegPaletteGIF(benchmark::State& state) {
  const fs::path raw = bench::runFolder() / "frames.bgra";
  {
    std::ofstream out(raw, std::ios::binary);
    for (const auto& picture : frames())
      out.write(reinterpret_cast<const char*>(picture.bytes.data()),
                static_cast<std::streamsize>(picture.bytes.size()));
  }
  const fs::path gif = bench::runFolder() / "ffmpeg.gif";
  const std::string command =
      "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) + "x" +
      std::to_string(kHeight) + " -r " + std::to_string(kFPS) + " -i '" + raw.string() +
      "' -filter_complex '[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse' '" + gif.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  report(state, gif);
}
BENCHMARK(BM_FFmpegPaletteGIF)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace vx::GIFBenches
