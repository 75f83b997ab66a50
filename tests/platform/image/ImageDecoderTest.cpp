#include "platform/image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/image/ImageEncoder.h"

namespace vx {
namespace {

PixelBuffer gradient(int width, int height) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y * width + x) * 4];
      px[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      px[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      px[2] = 40;
      px[3] = 255;
    }
  }
  return p;
}

TEST(ImageDecoder, PNGRoundTripKeepsEveryPixelWithBlueFirst) {
  const PixelBuffer picture = gradient(17, 9);
  auto encoded = ImageEncoder::encodePNG(picture);
  ASSERT_TRUE(encoded.has_value());
  auto decoded = ImageDecoder::decode(*encoded);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, picture);
}

TEST(ImageDecoder, JPEGWebPAndHEIFMadeByFFmpegDecodeToTheirSize) {
  const auto folder = std::filesystem::temp_directory_path() / ("vexmara-images-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto png = folder / "source.png";
  {
    auto encoded = ImageEncoder::encodePNG(gradient(64, 36));
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));
  }
  for (const char* extension : {"jpg", "webp"}) {
    const auto out = folder / (std::string("picture.") + extension);
    const std::string command = "ffmpeg -loglevel error -y -i " + png.string() + " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto decoded = ImageDecoder::decodeFile(out);
    ASSERT_TRUE(decoded.has_value()) << extension << ": " << decoded.error().message();
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 36);
    // The gradient's blue runs left to right.
    EXPECT_LT(decoded->bytes[0], 30);
    EXPECT_GT(decoded->bytes[63 * 4], 220);
  }
  const auto heic = folder / "picture.heic";
  if (std::system(("heif-enc -q 90 -o " + heic.string() + " " + png.string() + " >/dev/null 2>&1").c_str()) == 0) {
    auto decoded = ImageDecoder::decodeFile(heic);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(decoded->width, 64);
  }
  std::filesystem::remove_all(folder);
}

TEST(ImageDecoder, RefusesPicturesBeyondTheLimitsBeforeDecoding) {
  auto encoded = ImageEncoder::encodePNG(gradient(64, 36));
  ImageDecoder::Limits small;
  small.maxPixels = 64 * 36 - 1;
  auto refused = ImageDecoder::decode(*encoded, small);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), ImageError::Kind::tooLarge);

  // A header that claims 100000 × 100000 pixels (the body is missing): refused, nothing allocated.
  std::vector<std::uint8_t> crafted(encoded->begin(), encoded->begin() + 33);
  const std::uint8_t huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
  std::copy(std::begin(huge), std::end(huge), crafted.begin() + 16);
  auto bomb = ImageDecoder::decode(crafted);
  ASSERT_FALSE(bomb.has_value());

  EXPECT_EQ(ImageDecoder::decode(std::vector<std::uint8_t>{1, 2, 3}).error().kind(), ImageError::Kind::unsupportedFormat);
  EXPECT_EQ(ImageDecoder::decodeFile("/nonexistent/picture.png").error().kind(), ImageError::Kind::unreadable);
  std::vector<std::uint8_t> truncated(encoded->begin(), encoded->begin() + encoded->size() / 2);
  EXPECT_EQ(ImageDecoder::decode(truncated).error().kind(), ImageError::Kind::corrupt);
}

}  // namespace
}  // namespace vx
