#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/Home/ProjectThumbnail.h"
#include "platform/image/ImageEncoder.h"

namespace vx::project_thumbnail_tests {
namespace {

namespace fs = std::filesystem;

// A package folder whose thumbnail is a picture of `width` × `height` in three bands along its
// longer side: red, green in the middle third, blue (the decoder tells the format by the bytes).
fs::path packageWithThumbnail(const QTemporaryDir& root, int width, int height) {
  PixelBuffer picture = PixelBuffer::make(width, height);
  const bool tall = height > width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int along = tall ? y * 3 / height : x * 3 / width;
      std::uint8_t* pixel = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4;
      pixel[0] = along == 2 ? 255 : 0;  // blue
      pixel[1] = along == 1 ? 255 : 0;  // green
      pixel[2] = along == 0 ? 255 : 0;  // red
      pixel[3] = 255;
    }
  }
  const fs::path package = fs::path(root.path().toStdString()) / "Demo.recproj";
  fs::create_directories(package);
  const auto bytes = ImageEncoder::encodePNG(picture);
  std::ofstream(package / ProjectThumbnail::kFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return package;
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ProjectThumbnail, TheMiddleAtTheSlotsAspectIsScaledAndStripsAreRefusedWithoutTheirCost) {
  const QSize slot(96, 60);
  {
    QTemporaryDir root;
    const auto image = ProjectThumbnail::read(packageWithThumbnail(root, 100, 800), slot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), slot);
    // Only the green middle of the tall picture is left.
    for (const QPoint at : {QPoint(0, 0), QPoint(95, 0), QPoint(48, 30), QPoint(0, 59), QPoint(95, 59)}) {
      EXPECT_EQ(image->pixelColor(at), QColor(0, 255, 0)) << at.x() << "," << at.y();
    }
  }
  {
    QTemporaryDir root;
    const auto image = ProjectThumbnail::read(packageWithThumbnail(root, 1600, 200), slot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), slot);
    EXPECT_EQ(image->pixelColor(0, 30), QColor(0, 255, 0));
    EXPECT_EQ(image->pixelColor(95, 30), QColor(0, 255, 0));
  }
  // A strip of 1 × 8192 pixels (a kilobyte of file) filled 96 × 60 would be 96 × 786,432 pixels
  // before its crop.
  for (const QSize strip : {QSize(1, 8192), QSize(8192, 1), QSize(9, 80)}) {
    QTemporaryDir root;
    const fs::path package = packageWithThumbnail(root, strip.width(), strip.height());
    const long before = peakKilobytes();
    EXPECT_FALSE(ProjectThumbnail::read(package, slot)) << strip.width() << "x" << strip.height();
    EXPECT_LT(peakKilobytes() - before, 32 * 1024) << strip.width() << "x" << strip.height();
  }
}

}  // namespace
}  // namespace vx::project_thumbnail_tests
