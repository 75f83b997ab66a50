#include "platform/image/ImageThumbnail.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/image/ImageEncoder.h"

// jpeglib needs stdio's types first.
#include <jpeglib.h>
#include <cstdio>

namespace vx::image_thumbnail_tests {

using Bytes = std::vector<std::uint8_t>;

// Left half red, right half blue.
PixelBuffer halves(int width, int height) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.bytes[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool left = x < width / 2;
      px[0] = left ? 0 : 255;  // blue
      px[1] = 0;
      px[2] = left ? 255 : 0;  // red
      px[3] = 255;
    }
  }
  return p;
}

// Exif data (after "Exif\0\0") holding one orientation tag, little-endian.
Bytes exifWithOrientation(std::uint16_t orientation) {
  return {'E', 'x',  'i',  'f', 0,
          0,   'I',  'I',  42,  0,
          8,   0,    0,    0,   1,
          0,   0x12, 0x01, 3,   0,
          1,   0,    0,    0,   static_cast<std::uint8_t>(orientation),
          0,   0,    0,    0,   0,
          0,   0};
}

Bytes encodedJPEG(const PixelBuffer& picture, const Bytes& exif) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 70, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (!exif.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(picture.bytes.data() +
                                     static_cast<std::size_t>(info.next_scanline) * picture.bytesPerRow);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(memory, memory + size);
  std::free(memory);
  return bytes;
}

const std::uint8_t* pixel(const PixelBuffer& p, int x, int y) {
  return &p.bytes[static_cast<std::size_t>(y) * p.bytesPerRow + static_cast<std::size_t>(x) * 4];
}

TEST(ImageThumbnail, ALargeJPEGComesBackSmallAndTurnedAsItsExifSays) {
  const Bytes jpeg = encodedJPEG(halves(6000, 4000), exifWithOrientation(6));
  auto thumbnail = ImageThumbnail::decode(jpeg);
  ASSERT_TRUE(thumbnail.has_value()) << thumbnail.error().message();
  EXPECT_LE(thumbnail->width, 160);
  EXPECT_EQ(thumbnail->height, 160);
  EXPECT_NEAR(thumbnail->width, 107, 1);
  // Turned a quarter clockwise: the left half (red) is now on top.
  const std::uint8_t* top = pixel(*thumbnail, thumbnail->width / 2, 10);
  const std::uint8_t* bottom = pixel(*thumbnail, thumbnail->width / 2, thumbnail->height - 10);
  EXPECT_GT(top[2], 200);
  EXPECT_LT(top[0], 60);
  EXPECT_GT(bottom[0], 200);
  EXPECT_LT(bottom[2], 60);
}

TEST(ImageThumbnail, OrientationsTurnAndMirrorAsExifDefines) {
  // A 2 × 1 picture: red, then blue.
  const PixelBuffer p = halves(2, 1);
  struct Case {
    int orientation;
    int width;
    int height;
    int redX;
    int redY;
  };
  for (const Case& c : {Case{1, 2, 1, 0, 0}, Case{2, 2, 1, 1, 0}, Case{3, 2, 1, 1, 0}, Case{4, 2, 1, 0, 0},
                        Case{5, 1, 2, 0, 0}, Case{6, 1, 2, 0, 0}, Case{7, 1, 2, 0, 1}, Case{8, 1, 2, 0, 1}}) {
    const PixelBuffer turned = ImageThumbnail::oriented(p, c.orientation);
    ASSERT_EQ(turned.width, c.width) << c.orientation;
    ASSERT_EQ(turned.height, c.height) << c.orientation;
    EXPECT_EQ(pixel(turned, c.redX, c.redY)[2], 255) << c.orientation;
  }
  const Bytes segment = exifWithOrientation(8);
  EXPECT_EQ(ImageThumbnail::exifOrientation(Bytes(segment.begin() + 6, segment.end())), 8);
  EXPECT_EQ(ImageThumbnail::exifOrientation(Bytes{'I', 'I', 42, 0, 200, 0, 0, 0}), 1);
  EXPECT_EQ(ImageThumbnail::exifOrientation({}), 1);
}

TEST(ImageThumbnail, HEIFPNGAndWebPFilesShrinkAndBadFilesFail) {
  const auto folder = std::filesystem::temp_directory_path() / ("thumbnails-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto png = folder / "picture.png";
  {
    auto encoded = ImageEncoder::encodePNG(halves(320, 200));
    ASSERT_TRUE(encoded.has_value());
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));
  }
  auto fromPNG = ImageThumbnail::decodeFile(png);
  ASSERT_TRUE(fromPNG.has_value());
  EXPECT_EQ(fromPNG->width, 160);
  EXPECT_EQ(fromPNG->height, 100);

  const auto heic = folder / "picture.heic";
  ASSERT_EQ(
      std::system(("heif-enc -q 90 -o " + heic.string() + " " + png.string() + " >/dev/null 2>&1").c_str()),
      0);
  auto fromHEIF = ImageThumbnail::decodeFile(heic);
  ASSERT_TRUE(fromHEIF.has_value()) << fromHEIF.error().message();
  EXPECT_EQ(fromHEIF->width, 160);
  EXPECT_EQ(fromHEIF->height, 100);

  // A WebP comes out of the decoder at the thumbnail's size, each half its colour to the middle.
  const auto webp = folder / "picture.webp";
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i " + png.string() + " " + webp.string()).c_str()), 0);
  for (const int side : {160, 61}) {
    SCOPED_TRACE(side);
    auto fromWebP = ImageThumbnail::decodeFile(webp, side);
    ASSERT_TRUE(fromWebP.has_value()) << fromWebP.error().message();
    EXPECT_EQ(fromWebP->width, side);
    EXPECT_EQ(fromWebP->height, side == 160 ? 100 : 38);
    const int mid = fromWebP->height / 2;
    const std::uint8_t* left = pixel(*fromWebP, fromWebP->width / 2 - 3, mid);
    const std::uint8_t* right = pixel(*fromWebP, fromWebP->width / 2 + 3, mid);
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[2], 60);
    EXPECT_EQ(left[3], 255);
  }

  // Limits hold for the full picture, not the thumbnail.
  ImageDecoder::Limits small;
  small.maxPixels = 320 * 200 - 1;
  EXPECT_EQ(ImageThumbnail::decodeFile(png, 160, small).error().kind(), ImageError::Kind::tooLarge);
  EXPECT_EQ(ImageThumbnail::decodeFile(webp, 160, small).error().kind(), ImageError::Kind::tooLarge);
  EXPECT_FALSE(ImageThumbnail::decodeFile(folder / "missing.png").has_value());
  EXPECT_FALSE(ImageThumbnail::decodeFile(folder).has_value());
  std::filesystem::remove_all(folder);
}

}  // namespace vx::image_thumbnail_tests
