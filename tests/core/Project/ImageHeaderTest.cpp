#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WallpaperFiles.h"
#include "core/Project/ImageHeader.h"

namespace vx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put32;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Pictures written by real encoders: ffmpeg for PNG, JPEG, WebP and TIFF, heif-enc for HEIC.
TEST(ImageHeader, ReadsTheSizeOfRealPictures) {
  if (!run("command -v ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  const testing::ScratchFolder folder;
  const std::string source = "ffmpeg -hide_banner -y -f lavfi -i testsrc=size=701x401 -frames:v 1 ";
  const auto at = [&](const char* name) { return (folder.path() / name).string(); };
  struct Case {
    const char* file;
    std::string options;
  };
  const Case cases[] = {
      {"a.png", ""},
      {"a.jpg", ""},
      {"a.tiff", ""},
      {"lossy.webp", "-c:v libwebp "},
      {"lossless.webp", "-c:v libwebp -lossless 1 "},
      {"alpha.webp", "-c:v libwebp -pix_fmt yuva420p "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run(source + c.options + at(c.file))) << c.file;
    EXPECT_EQ(ImageHeader::pixelSize(at(c.file)), (Size2{701, 401})) << c.file;
  }
  if (!run("command -v heif-enc")) GTEST_SKIP() << "no heif-enc";
  ASSERT_TRUE(run("ffmpeg -hide_banner -y -f lavfi -i testsrc=size=702x402 -frames:v 1 " + at("b.png")));
  ASSERT_TRUE(run("heif-enc -o " + at("b.heic") + " " + at("b.png")));
  EXPECT_EQ(ImageHeader::pixelSize(at("b.heic")), (Size2{702, 402}));
}

void box(Bytes& out, std::string_view type, const Bytes& body) {
  put32(out, static_cast<std::uint32_t>(8 + body.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
}

Bytes ispe(std::uint32_t width, std::uint32_t height) {
  Bytes body = {0, 0, 0, 0};
  put32(body, width);
  put32(body, height);
  Bytes out;
  box(out, "ispe", body);
  return out;
}

// An HEIF file whose meta box holds a thumbnail's extents first and the primary image's second.
Bytes heif(bool withPrimaryItem) {
  Bytes properties;
  box(properties, "ipco", [] {
    Bytes b = ispe(320, 240);
    const Bytes big = ispe(4032, 3024);
    b.insert(b.end(), big.begin(), big.end());
    return b;
  }());
  // Item 1 (the thumbnail) has property 1, item 2 has property 2 and is marked essential.
  box(properties, "ipma", {0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 1, 0x01, 0, 2, 1, 0x82});
  Bytes meta = {0, 0, 0, 0};
  box(meta, "hdlr", Bytes(24, 0));
  if (withPrimaryItem) box(meta, "pitm", {0, 0, 0, 0, 0, 2});
  box(meta, "iprp", properties);
  Bytes file;
  box(file, "ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
  box(file, "meta", meta);
  box(file, "mdat", Bytes(16, 0));
  return file;
}

TEST(ImageHeader, HeaderForms) {
  const Bytes progressiveJPEG = {0xFF, 0xD8,                                             // start of image
                                 0xFF, 0xE1, 0,    6,  'E', 'x',  'i',  'f',             // APP1
                                 0xFF, 0xFF, 0xC4, 0,  4,   0,    0,                     // fill byte, DHT
                                 0xFF, 0xC2, 0,    11, 8,   0x01, 0xE0, 0x02, 0x80, 3};  // SOF2 480 × 640
  const Bytes scanFirstJPEG = {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 3};
  const Bytes bigEndianTIFF = {'M',  'M',  0, 42, 0, 0, 0, 8,  // header, first directory at 8
                               0,    3,                        // three entries
                               0x01, 0x00, 0, 4,  0, 0, 0, 1, 0,    0,    0x0A, 0x00,  // width, LONG 2560
                               0x01, 0x01, 0, 3,  0, 0, 0, 1, 0x05, 0xA0, 0,    0,     // height, SHORT 1440
                               0x01, 0x02, 0, 3,  0, 0, 0, 1, 0,    8,    0,    0};    // bits per sample
  Bytes hugeBox = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                   0, 0, 0, 0,  'h', 'e', 'i', 'c', 0,   0,   0,   0};
  put32(hugeBox, 0xFFFFFFF0);
  for (char c : std::string_view("meta")) hugeBox.push_back(static_cast<std::uint8_t>(c));
  // Fill bytes before a frame: a few hundred (read), and the whole 16 MB of a crafted file (given up
  // within a bound rather than walked byte by byte).
  const Bytes frame = {0xC0, 0, 11, 8, 0x01, 0xE0, 0x02, 0x80, 3};
  Bytes paddedJPEG = {0xFF, 0xD8};
  paddedJPEG.insert(paddedJPEG.end(), 300, 0xFF);
  paddedJPEG.insert(paddedJPEG.end(), frame.begin(), frame.end());
  Bytes filledJPEG = {0xFF, 0xD8};
  filledJPEG.insert(filledJPEG.end(), 16 << 20, 0xFF);
  Bytes overfilledJPEG = {0xFF, 0xD8};
  overfilledJPEG.insert(overfilledJPEG.end(), 70'000, 0xFF);
  overfilledJPEG.insert(overfilledJPEG.end(), frame.begin(), frame.end());
  Bytes truncatedPNG = testing::pngHeader(1920, 1080);
  truncatedPNG.resize(20);

  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<Size2> expected;
  };
  const Case cases[] = {
      {"PNG", testing::pngHeader(1920, 1080), Size2{1920, 1080}},
      {"PNG of zero height", testing::pngHeader(1920, 0), std::nullopt},
      {"truncated PNG", truncatedPNG, std::nullopt},
      {"progressive JPEG after other segments", progressiveJPEG, Size2{640, 480}},
      {"JPEG with image data before its frame", scanFirstJPEG, std::nullopt},
      {"JPEG with fill bytes before its frame", paddedJPEG, Size2{640, 480}},
      {"JPEG of 16 MB of fill bytes", filledJPEG, std::nullopt},
      {"JPEG with more fill bytes than any encoder writes", overfilledJPEG, std::nullopt},
      {"big-endian TIFF", bigEndianTIFF, Size2{2560, 1440}},
      {"HEIF primary image", heif(true), Size2{4032, 3024}},
      {"HEIF without a primary item", heif(false), Size2{320, 240}},
      {"box larger than the file", hugeBox, std::nullopt},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, std::nullopt},
      {"empty", {}, std::nullopt},
  };
  const testing::ScratchFolder folder;
  for (const Case& c : cases) {
    EXPECT_EQ(ImageHeader::pixelSize(c.bytes), c.expected) << c.name;
    const auto file = folder.path() / "picture";
    testing::writeFile(file, c.bytes);
    EXPECT_EQ(ImageHeader::pixelSize(file), c.expected) << c.name << " from a file";
  }
  EXPECT_FALSE(ImageHeader::pixelSize(folder.path()));
  EXPECT_FALSE(ImageHeader::pixelSize(folder.path() / "missing.png"));
}

}  // namespace
}  // namespace vx
