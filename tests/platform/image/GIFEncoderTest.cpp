#include "platform/image/GIFEncoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "core/Util/FileDescriptor.h"
#include "platform/image/GIFTiming.h"
#include "support/GIFProbe.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

namespace vx::GIFEncoderTests {
namespace {

namespace fs = std::filesystem;

// A colourful picture (more than 256 colours) with a bright square that moves with the frame.
PixelBuffer gradientFrame(int width, int height, int frame) {
  PixelBuffer picture = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = picture.bytes.data() + y * picture.bytesPerRow + x * 4;
      const bool square = x >= frame * 6 && x < frame * 6 + 12 && y >= 10 && y < 22;
      p[0] = static_cast<std::uint8_t>(square ? 40 : 255 * x / width);         // blue
      p[1] = static_cast<std::uint8_t>(square ? 250 : 255 * y / height);       // green
      p[2] = static_cast<std::uint8_t>(square ? 250 : (x * 3 + y * 5) % 256);  // red
      p[3] = 255;
    }
  }
  return picture;
}

// Mean absolute difference per channel between a source frame and a composed RGB canvas.
double meanError(const PixelBuffer& source, const std::vector<std::uint8_t>& rgb) {
  double sum = 0;
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const std::uint8_t* s = source.bytes.data() + y * source.bytesPerRow + x * 4;
      const std::uint8_t* g = rgb.data() + (static_cast<std::size_t>(y) * source.width + x) * 3;
      sum += std::abs(s[2] - g[0]) + std::abs(s[1] - g[1]) + std::abs(s[0] - g[2]);
    }
  }
  return sum / (3.0 * source.width * source.height);
}

struct GIFFile {
  fs::path path;
  FileDescriptor fd;
};

GIFFile openOutput(const fs::path& folder, const std::string& name) {
  const fs::path path = folder / name;
  return {path, FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))};
}

class GIFEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("gif-encoder"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(GIFEncoderTest, FramesReadBackWithTheirDelaysLoopingForeverAsGIF89a) {
  constexpr int kWidth = 96, kHeight = 64, kFrames = 15;
  GIFFile out = openOutput(folder_, "moving.gif");
  auto encoder = GIFEncoder::start(out.fd.get(), kWidth, kHeight);
  ASSERT_TRUE(encoder) << encoder.error().message();
  std::vector<PixelBuffer> sources;
  for (int i = 0; i < kFrames; ++i) {
    // Frames 7 and 8 are the same picture: the second one changes nothing.
    sources.push_back(gradientFrame(kWidth, kHeight, i == 8 ? 7 : i));
    ASSERT_TRUE(encoder->addFrame(sources.back(), GIFTiming::delay(i, 15)));
  }
  EXPECT_EQ(encoder->framesAdded(), kFrames);
  ASSERT_TRUE(encoder->finish());
  out.fd.close();

  const auto gif = testing::probeGIF(out.path);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->signature, "GIF89a");
  EXPECT_EQ(gif->width, kWidth);
  EXPECT_EQ(gif->height, kHeight);
  ASSERT_TRUE(gif->loopCount);
  EXPECT_EQ(*gif->loopCount, 0);
  ASSERT_EQ(gif->frames.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(gif->totalDelay(), 100);
  EXPECT_EQ(gif->frames[0].delay, 7);
  EXPECT_EQ(gif->frames[1].delay, 6);
  EXPECT_EQ(gif->frames[2].delay, 7);
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE(i);
    // What a viewer shows matches the source picture, the palette's rounding aside.
    EXPECT_LT(meanError(sources[i], gif->frames[i].composed), 6.0);
  }
  // After the first, a frame covers only what changed: the square's track, one pixel when nothing did.
  EXPECT_EQ(gif->frames[0].width, kWidth);
  EXPECT_LT(gif->frames[3].width * gif->frames[3].height, kWidth * kHeight / 4);
  EXPECT_EQ(gif->frames[8].width * gif->frames[8].height, 1);

  // ffmpeg reads the same animation.
  const auto movie = testing::probeMovie(out.path);
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->video());
  EXPECT_EQ(movie->video()->codec, "gif");
  EXPECT_EQ(movie->video()->width, kWidth);
  EXPECT_EQ(movie->video()->height, kHeight);
  EXPECT_EQ(movie->video()->packets, kFrames);
  EXPECT_NEAR(movie->duration, 1.0, 0.011);
}

TEST_F(GIFEncoderTest, TheLastFrameCanBeLengthenedUntilTheNextArrives) {
  GIFFile out = openOutput(folder_, "longer.gif");
  auto encoder = GIFEncoder::start(out.fd.get(), 32, 32);
  ASSERT_TRUE(encoder);
  encoder->extendLastFrame(50);  // nothing to lengthen yet
  ASSERT_TRUE(encoder->addFrame(gradientFrame(32, 32, 0), 10));
  encoder->extendLastFrame(5);
  ASSERT_TRUE(encoder->addFrame(gradientFrame(32, 32, 1), 10));
  encoder->extendLastFrame(GIFEncoder::kMaxDelay);
  ASSERT_TRUE(encoder->finish());
  EXPECT_FALSE(encoder->addFrame(gradientFrame(32, 32, 2), 10));
  out.fd.close();
  const auto gif = testing::probeGIF(out.path);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  EXPECT_EQ(gif->frames[0].delay, 15);
  EXPECT_EQ(gif->frames[1].delay, GIFEncoder::kMaxDelay);
}

TEST_F(GIFEncoderTest, RefusesWhatItCannotWrite) {
  GIFFile out = openOutput(folder_, "bad.gif");
  EXPECT_EQ(GIFEncoder::start(out.fd.get(), 0, 10).error().kind(), ImageError::Kind::unwritable);
  EXPECT_EQ(GIFEncoder::start(out.fd.get(), 70000, 10).error().kind(), ImageError::Kind::tooLarge);
  EXPECT_EQ(GIFEncoder::start(-1, 10, 10).error().kind(), ImageError::Kind::unwritable);

  auto encoder = GIFEncoder::start(out.fd.get(), 32, 32);
  ASSERT_TRUE(encoder);
  EXPECT_EQ(encoder->addFrame(gradientFrame(16, 32, 0), 10).error().kind(), ImageError::Kind::unwritable);
  EXPECT_EQ(encoder->framesAdded(), 0);

  // A full disk surfaces as an error, at the latest when the GIF is finished.
  FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.valid());
  auto onFullDisk = GIFEncoder::start(full.get(), 32, 32);
  ASSERT_TRUE(onFullDisk);
  ASSERT_TRUE(onFullDisk->addFrame(gradientFrame(32, 32, 0), 10));
  const auto finished = onFullDisk->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind(), ImageError::Kind::unwritable);
}

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GIFEncoderTest, FramesQuantisedSideBySideMakeTheSameFileAsOneAtATime) {
  constexpr int kWidth = 96, kHeight = 64, kFrames = 16;
  // Frames still, lengthened while others are in flight, and more of them than the encoder holds.
  const auto encode = [&](int workers) {
    GIFFile out = openOutput(folder_, "side-by-side-" + std::to_string(workers) + ".gif");
    GIFEncoder::Options options;
    options.workers = workers;
    auto encoder = GIFEncoder::start(out.fd.get(), kWidth, kHeight, options);
    EXPECT_TRUE(encoder);
    if (!encoder) return std::string();
    for (int i = 0; i < kFrames; ++i) {
      const int picture = i == 5 || i == 6 ? 4 : i;
      EXPECT_TRUE(encoder->addFrame(gradientFrame(kWidth, kHeight, picture), 5 + i));
      if (i % 3 == 0) encoder->extendLastFrame(i);
    }
    EXPECT_EQ(encoder->framesAdded(), kFrames);
    EXPECT_TRUE(encoder->finish());
    EXPECT_FALSE(encoder->addFrame(gradientFrame(kWidth, kHeight, 0), 5));
    out.fd.close();
    return fileBytes(out.path);
  };
  const std::string one = encode(1);
  const auto gif = testing::probeGIF(folder_ / "side-by-side-1.gif");
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(gif->frames[3].delay, 5 + 3 + 3);
  EXPECT_EQ(gif->frames[4].delay, 5 + 4);
  EXPECT_EQ(gif->frames[kFrames - 1].delay, 5 + kFrames - 1 + kFrames - 1);
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    EXPECT_TRUE(encode(workers) == one);
  }
}

TEST_F(GIFEncoderTest, AFailedWriteStopsTheEncoderWhateverItsWorkers) {
  // Frames big enough that the file is written to before the GIF is finished.
  constexpr int kSide = 400;
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.valid());
    GIFEncoder::Options options;
    options.workers = workers;
    auto encoder = GIFEncoder::start(full.get(), kSide, kSide, options);
    ASSERT_TRUE(encoder);
    int added = 0;
    while (added < 40 && encoder->addFrame(gradientFrame(kSide, kSide, added), 10)) ++added;
    EXPECT_LT(added, 40);
    const auto again = encoder->addFrame(gradientFrame(kSide, kSide, 0), 10);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), ImageError::Kind::unwritable);
    EXPECT_FALSE(encoder->finish());
  }
}

TEST_F(GIFEncoderTest, AnEncoderDroppedWithFramesInFlightLeavesTheDescriptorOpen) {
  GIFFile out = openOutput(folder_, "dropped.gif");
  {
    GIFEncoder::Options options;
    options.workers = 4;
    auto encoder = GIFEncoder::start(out.fd.get(), 160, 90, options);
    ASSERT_TRUE(encoder);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(encoder->addFrame(gradientFrame(160, 90, i), 10));
  }
  EXPECT_NE(::fcntl(out.fd.get(), F_GETFD), -1);
}

TEST_F(GIFEncoderTest, StampRewritesOnlyTheVersionOfAn87aHeader) {
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  };
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string body("\x10\x00\x10\x00\x80\x00\x00;", 8);
  struct Case {
    std::string name, before, after;
  };
  const Case cases[] = {
      {"old.gif", "GIF87a" + body, "GIF89a" + body},
      {"new.gif", "GIF89a" + body, "GIF89a" + body},
      {"short.gif", "GIF87", "GIF87"},
      {"empty.gif", "", ""},
      {"other.png", "\x89PNG\r\n\x1a\n", "\x89PNG\r\n\x1a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = write(c.name, c.before);
    struct stat before {};
    ::stat(path.c_str(), &before);
    ASSERT_TRUE(GIFEncoder::stampGIF89a(path));
    EXPECT_EQ(read(path), c.after);
    if (c.before == c.after) {
      // Not written to at all.
      struct stat after {};
      ::stat(path.c_str(), &after);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
  }
  EXPECT_FALSE(GIFEncoder::stampGIF89a(folder_ / "missing.gif"));
}

TEST(GIFTimingTest, DelaysAreWholeCentisecondsThatAddUpToTheClock) {
  struct Case {
    double fps;
    std::vector<int> first;
  };
  const Case cases[] = {
      {15, {7, 6, 7, 7, 6, 7}}, {10, {10, 10, 10}}, {30, {3, 4, 3, 3, 4, 3}},
      {24, {4, 4, 5, 4, 4, 4}}, {50, {2, 2, 2}},    {1, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    for (std::size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(GIFTiming::delay(static_cast<std::int64_t>(i), c.fps), c.first[i]);
    // Over any whole number of seconds the delays sum to exactly that many.
    const auto frames = static_cast<std::int64_t>(c.fps * 3);
    int sum = 0;
    for (std::int64_t i = 0; i < frames; ++i) sum += GIFTiming::delay(i, c.fps);
    EXPECT_EQ(sum, 300);
  }
  EXPECT_EQ(GIFTiming::delay(0, 0), 0);
  EXPECT_EQ(GIFTiming::delay(-1, 10), 0);
}

TEST(GIFTimingTest, FrameRatesAboveFiftyAreCapped) {
  EXPECT_EQ(GIFTiming::cappedFPS(60), 50);
  EXPECT_EQ(GIFTiming::cappedFPS(50), 50);
  EXPECT_EQ(GIFTiming::cappedFPS(24), 24);
}

}  // namespace
}  // namespace vx::GIFEncoderTests
