#include "render/Export/StillFrames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/image/ImageDecoder.h"
#include "tests/render/Export/ExportFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::ExportFixture;
using testing::RGB;

TEST(StillFramesSizeTest, TheLongerSideIsBoundedAndNothingIsEnlarged) {
  struct Case {
    Size2 exportSize;
    int maxWidth;
    Size2 still;
  };
  const Case cases[] = {
      {{1920, 1080}, 640, {640, 360}},
      {{1080, 1920}, 640, {360, 640}},
      {{1920, 1080}, 4000, {1920, 1080}},
      {{1000, 750}, 333, {332, 248}},
      {{1921, 1081}, 1920, {1920, 1080}},
      {{160, 90}, 80, {80, 44}},
      // Below two pixels a side has nothing to show: the smallest still is 2 × 2.
      {{1920, 1080}, 1, {2, 2}},
      {{1920, 1080}, -10, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} on {}x{}", c.maxWidth, c.exportSize.width, c.exportSize.height));
    EXPECT_EQ(StillFrames::size(c.exportSize, c.maxWidth), c.still);
  }
}

RGB stillPixel(const PixelBuffer& picture, int x, int y) {
  const std::uint8_t* p = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow +
                          static_cast<std::size_t>(x) * 4;
  return {p[2], p[1], p[0]};
}

using StillFramesTest = ExportFixture;

TEST_F(StillFramesTest, AStillIsTheComposedFrameBoundedByMaxWidthAndItsPNGDecodes) {
  useOneMovie(2);
  auto e = exporter();
  ASSERT_TRUE(e);
  auto still = e->still(1.0, 80);
  ASSERT_TRUE(still) << still.error().message();
  EXPECT_EQ(still->width, 80);
  EXPECT_EQ(still->height, 44);
  const RGB centre = stillPixel(*still, 40, 22);
  EXPECT_TRUE(testing::near(centre, shownColour, 2)) << testing::describe(centre);

  const auto png = Exporter::png(*still);
  ASSERT_TRUE(png);
  auto decoded = ImageDecoder::decode(*png);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->width, 80);
  EXPECT_EQ(decoded->height, 44);
  EXPECT_TRUE(testing::near(stillPixel(*decoded, 40, 22), centre, 1));

  EXPECT_FALSE(Exporter::png(PixelBuffer{}));
}

TEST_F(StillFramesTest, AStillInsideTheIntroShowsTheCardAndTimesOutsideTheExportAreClamped) {
  useOneMovie(1);
  TitleCard intro;
  intro.text = "Welcome";
  intro.duration = 1;
  intro.background = {0, 0, 1, 1};
  intro.animation = OverlayAnimation::none;
  project.intro = intro;
  TitleCard outro = intro;
  outro.background = {0, 1, 0, 1};
  project.outro = outro;
  auto e = exporter();
  ASSERT_TRUE(e);
  const auto at = [&](double t) {
    auto still = e->still(t, kWidth);
    EXPECT_TRUE(still) << t << ": " << still.error().message();
    return still ? *still : PixelBuffer{};
  };
  const PixelBuffer card = at(0);
  ASSERT_TRUE(card.isValid());
  EXPECT_TRUE(testing::near(stillPixel(card, 2, 2), {0, 0, 255}, 2))
      << testing::describe(stillPixel(card, 2, 2));
  EXPECT_TRUE(testing::near(stillPixel(at(1.5), 2, 2), shownColour, 2));
  const PixelBuffer end = at(e->effectiveDuration());
  ASSERT_TRUE(end.isValid());
  EXPECT_TRUE(testing::near(stillPixel(end, 2, 2), {0, 255, 0}, 2))
      << testing::describe(stillPixel(end, 2, 2));
  EXPECT_EQ(at(-5), card);
  EXPECT_EQ(at(std::nan("")), card);
  EXPECT_EQ(at(100), end);
}

TEST_F(StillFramesTest, ProjectsWithoutAPlayableRecordingFail) {
  project.timeline = Timeline();
  auto e = exporter();
  ASSERT_TRUE(e);
  auto none = e->still(0, kWidth);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "The recording has no video track.");

  project.timeline = Timeline("screen.mov", 1);  // no such file
  e = exporter();
  ASSERT_TRUE(e);
  auto missing = e->still(0.5, kWidth);
  ASSERT_FALSE(missing);
  const auto* reading = missing.error().as<ExportError>();
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->kind(), ExportError::Kind::readerFailed) << missing.error().message();
}

}  // namespace
}  // namespace vx
