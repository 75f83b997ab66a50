#include "platform/image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/image/ImageEncoder.h"
#include "platform/image/ImageThumbnail.h"

// jpeglib needs stdio's types first.
#include <cstdio>
#include <jpeglib.h>

namespace vx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of the picture; a progressive one as libjpeg's standard scan script writes it (ten scans).
Bytes encodedJPEG(const PixelBuffer& picture, bool progressive) {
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
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(picture.bytes.data() + static_cast<std::size_t>(info.next_scanline) * picture.bytesPerRow);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(memory, memory + size);
  std::free(memory);
  return bytes;
}

// The file with its last scan (its header and entropy-coded data) sent again until it has `scans`:
// a decoder only warns of the repeats, and works through each over the whole picture.
Bytes withScans(const Bytes& jpeg, std::size_t scans) {
  std::vector<std::size_t> starts;
  std::size_t at = 2;
  std::size_t end = 0;
  while (at + 4 <= jpeg.size()) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xD9) break;
    const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    std::size_t next = at + 2 + length;
    if (marker == 0xDA) {
      starts.push_back(at);
      // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a restart.
      while (next + 1 < jpeg.size() &&
             !(jpeg[next] == 0xFF && jpeg[next + 1] != 0 && (jpeg[next + 1] < 0xD0 || jpeg[next + 1] > 0xD7)))
        ++next;
    }
    end = next;
    at = next;
  }
  if (starts.empty() || scans < starts.size()) return jpeg;
  const Bytes last(jpeg.begin() + static_cast<std::ptrdiff_t>(starts.back()), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t k = starts.size(); k < scans; ++k) out.insert(out.end(), last.begin(), last.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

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

// CRC-32 as PNG chunks carry it, so that libpng reads the crafted header as a sound one.
std::uint32_t pngCRC(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(ImageDecoder, APNGTooLargeByItsSoundHeaderIsTooLargeNotDamaged) {
  auto encoded = ImageEncoder::encodePNG(gradient(64, 36));
  for (const auto& [width, height] : {std::pair{40000u, 20000u}, std::pair{20000u, 100u}, std::pair{16000u, 16000u}}) {
    std::vector<std::uint8_t> crafted(*encoded);
    for (int i = 0; i < 4; ++i) {
      crafted[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      crafted[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The CRC covers the chunk's type and data: bytes 12 to 29, stored at 29.
    const std::uint32_t crc = pngCRC(crafted.data() + 12, 17);
    for (int i = 0; i < 4; ++i) crafted[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    const auto refused = ImageDecoder::decode(crafted);
    ASSERT_FALSE(refused.has_value()) << width << "x" << height;
    EXPECT_EQ(refused.error().kind(), ImageError::Kind::tooLarge) << width << "x" << height;
  }
}

TEST(ImageDecoder, ProgressiveJPEGsOfAtMostAHundredScansDecodeAndLongerOnesAreRefused) {
  const PixelBuffer picture = gradient(256, 256);
  const Bytes ten = encodedJPEG(picture, true);
  struct Case {
    std::size_t scans;
    bool decodes;
  };
  for (const Case c : {Case{10, true}, Case{100, true}, Case{101, false}, Case{4000, false}}) {
    const Bytes file = c.scans == 10 ? ten : withScans(ten, c.scans);
    auto decoded = ImageDecoder::decode(file);
    EXPECT_EQ(decoded.has_value(), c.decodes) << c.scans;
    if (decoded) {
      EXPECT_EQ(decoded->width, 256);
      EXPECT_GT(decoded->bytes[255 * 4], 220);  // the gradient's blue runs left to right
    } else {
      EXPECT_EQ(decoded.error().kind(), ImageError::Kind::corrupt);
      EXPECT_EQ(decoded.error().message(), "The picture is damaged. (JPEG of more than 100 scans)");
    }
  }
}

// A picture the decoder gives up on half-way, after its pixel memory was taken: repeated, so that a
// buffer lost across the error's jump would show as a leak under the sanitizers.
TEST(ImageDecoder, AJPEGBrokenAfterItsHeaderFailsWithoutLosingItsBuffer) {
  // Baseline: the rows are decoded as the data comes, and the second frame is met only at the end.
  const Bytes whole = encodedJPEG(gradient(64, 64), false);
  Bytes broken(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  broken.insert(broken.end(), {0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9});  // a second frame: fatal
  for (int i = 0; i < 3; ++i) {
    auto decoded = ImageDecoder::decode(broken);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind(), ImageError::Kind::corrupt);
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A FIFO and a picture swapped over one name as fast as renames go, as a hostile folder does to a
// project's thumbnail: every read of either reader ends, with the picture or with "not a regular
// file", and none waits on the FIFO for a writer.
TEST(ImageDecoder, APictureSwappedWithAFIFOInALoopNeverHoldsTheReader) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("VEXMARA_TEST_TMP");
  std::string pattern = std::string(base ? base : "/tmp") + "/image-swap-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path picture = folder / "picture", fifo = folder / "fifo", shown = folder / "thumbnail.png";
  const auto png = ImageEncoder::encodePNG(gradient(32, 18));
  ASSERT_TRUE(png);
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::jthread swapper([&](std::stop_token stop) {
    const fs::path next = folder / "next";
    for (bool fromFIFO = false; !stop.stop_requested(); fromFIFO = !fromFIFO) {
      if (::link((fromFIFO ? fifo : picture).c_str(), next.c_str()) == 0)
        ::rename(next.c_str(), shown.c_str());
    }
  });
  std::atomic<int> pictures = 0;
  auto reads = std::async(std::launch::async, [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < until; ++i) {
      const auto read = i % 2 ? ImageDecoder::decodeFile(shown) : ImageThumbnail::decodeFile(shown, 16);
      if (read) {
        ++pictures;
      } else {
        EXPECT_NE(read.error().kind(), ImageError::Kind::tooLarge);
      }
    }
  });
  const bool ended = reads.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "a read waits on the FIFO";
  swapper.request_stop();
  swapper.join();
  // A reader held on the FIFO goes on once a writer comes and goes.
  while (reads.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_GT(pictures, 0);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vx
