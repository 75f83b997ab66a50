#include "platform/image/codecs/GIFKeyPalette.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "core/Util/FileDescriptor.h"
#include "platform/image/GIFEncoder.h"
#include "support/GIFProbe.h"
#include "support/SyntheticMedia.h"

namespace vx::GIFKeyPaletteTests {
namespace {

namespace fs = std::filesystem;
using GIFKeyPalette::KeyFrame;
using GIFKeyPalette::RGBA;

constexpr int kWidth = 96, kHeight = 64;

using Painter = std::function<RGBA(int x, int y)>;

// Cool blues and greens, with a dim moving bar.
RGBA coolScene(int x, int y, int frame) {
  const bool bar = x >= frame * 8 && x < frame * 8 + 10;
  return {static_cast<std::uint8_t>(bar ? 20 : 0), static_cast<std::uint8_t>(255 * y / kHeight),
          static_cast<std::uint8_t>(bar ? 90 : 128 + 127 * x / kWidth), 255};
}

// Warm reds and yellows, nothing a cool scene shows.
RGBA warmScene(int x, int y, int frame) {
  return {255, static_cast<std::uint8_t>((255 * x / kWidth + frame * 9) % 256),
          static_cast<std::uint8_t>(40 * y / kHeight), 255};
}

std::vector<RGBA> paint(const Painter& painter) {
  std::vector<RGBA> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<std::size_t>(y) * kWidth + x] = painter(x, y);
  return pixels;
}

PixelBuffer asBuffer(const std::vector<RGBA>& pixels) {
  PixelBuffer picture = PixelBuffer::make(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const RGBA& c = pixels[static_cast<std::size_t>(y) * kWidth + x];
      std::uint8_t* p = picture.bytes.data() + y * picture.bytesPerRow + x * 4;
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
      p[3] = 255;
    }
  }
  return picture;
}

// Mean absolute difference per channel between a picture and a composed RGB canvas.
double meanError(const std::vector<RGBA>& source, const std::vector<std::uint8_t>& rgb) {
  double sum = 0;
  for (std::size_t i = 0; i < source.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c) sum += std::abs(source[i][c] - rgb[i * 3 + c]);
  return sum / (3.0 * static_cast<double>(source.size()));
}

TEST(GIFKeyFrameTest, TellsFramesThatBringColoursItNeverShowed) {
  const auto key = KeyFrame::make(1, paint([](int x, int y) { return coolScene(x, y, 0); }), kWidth, kHeight);
  const auto withWarmShare = [](double share) {
    return paint([share](int x, int y) {
      if (y * kWidth + x < share * kWidth * kHeight) return warmScene(x, y, 0);
      return coolScene(x, y, 3);
    });
  };
  struct Case {
    const char* name;
    std::vector<RGBA> pixels;
    bool lacks;
  };
  const Case cases[] = {
      {"the key frame itself", paint([](int x, int y) { return coolScene(x, y, 0); }), false},
      {"its bar moved on", paint([](int x, int y) { return coolScene(x, y, 5); }), false},
      {"nothing but transparency", paint([](int, int) {
         return RGBA{255, 0, 0, 0};
       }),
       false},
      {"a few warm pixels", withWarmShare(0.03), false},
      {"a warm window", withWarmShare(0.2), true},
      {"a cut to a warm scene", paint([](int x, int y) { return warmScene(x, y, 0); }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key->lacksColoursOf(c.pixels), c.lacks);
  }
}

class GIFKeyPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("gif-key-palette"); }
  void TearDown() override { fs::remove_all(folder_); }

  // Encodes `frames` with `workers` quantisers and reads the file back; also returns its bytes.
  std::pair<std::optional<testing::ProbedGIF>, std::string> encode(
      const std::vector<std::vector<RGBA>>& frames, int workers) {
    const fs::path path = folder_ / ("key-" + std::to_string(workers) + ".gif");
    {
      FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      GIFEncoder::Options options;
      options.workers = workers;
      auto encoder = GIFEncoder::start(fd.get(), kWidth, kHeight, options);
      EXPECT_TRUE(encoder);
      if (!encoder) return {};
      for (const auto& frame : frames) EXPECT_TRUE(encoder->addFrame(asBuffer(frame), 10));
      EXPECT_TRUE(encoder->finish());
    }
    std::ifstream in(path, std::ios::binary);
    return {testing::probeGIF(path), std::string(std::istreambuf_iterator<char>(in), {})};
  }

  fs::path folder_;
};

TEST_F(GIFKeyPaletteTest, FramesAfterACutShowTheirOwnColoursWhateverTheWorkers) {
  std::vector<std::vector<RGBA>> frames;
  for (int i = 0; i < 10; ++i) {
    frames.push_back(paint([i](int x, int y) { return i < 5 ? coolScene(x, y, i) : warmScene(x, y, i); }));
  }
  const auto [one, bytes] = encode(frames, 1);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(meanError(frames[i], one->frames[i].composed), 4.0);
  }
  EXPECT_TRUE(encode(frames, 4).second == bytes);
}

TEST_F(GIFKeyPaletteTest, AFrameOfShadesTheKeyFrameHadFewOfGetsAPaletteOfItsOwn) {
  // The key frame shows every shade of the next frame, but only in its top rows: its palette
  // spends few colours on them.
  const auto shade = [](int x, int y) {
    return RGBA{static_cast<std::uint8_t>(255 * x / kWidth), static_cast<std::uint8_t>(255 * y / kHeight), 8,
                255};
  };
  const std::vector<std::vector<RGBA>> frames = {
      paint([&](int x, int y) {
        if (y < 4) {
          const int k = y * kWidth + x;
          return RGBA{static_cast<std::uint8_t>(k % 16 * 16 + 8),
                      static_cast<std::uint8_t>(k / 16 % 16 * 16 + 8), 8, 255};
        }
        return coolScene(x, y, 0);
      }),
      paint(shade),
  };
  const auto [gif, bytes] = encode(frames, 2);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  // As well as the frame shows on its own (mapped onto the key palette, it would be off by about
  // eight levels).
  const auto [alone, aloneBytes] = encode({frames[1]}, 1);
  ASSERT_TRUE(alone);
  ASSERT_EQ(alone->frames.size(), 1u);
  EXPECT_LT(meanError(frames[1], gif->frames[1].composed),
            meanError(frames[1], alone->frames[0].composed) + 0.25);
}

}  // namespace
}  // namespace vx::GIFKeyPaletteTests
