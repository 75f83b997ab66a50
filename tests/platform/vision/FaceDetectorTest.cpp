#include "platform/vision/FaceDetector.h"

#include <gtest/gtest.h>

#include "tests/support/VisionFixtures.h"

namespace vx::vision {
namespace {

TEST(FaceDetector, FindsTheDrawnFaceWhereItIsDrawn) {
  auto detector = FaceDetector::make();
  ASSERT_TRUE(detector.has_value());
  const PixelBuffer picture = testing::drawnFace();
  ASSERT_TRUE(picture.isValid());

  const auto faces = (*detector)->faces(picture);
  ASSERT_EQ(faces.size(), 1u);
  // The face is drawn as an ellipse centred at (160, 105) of 320 × 240, 90 × 116 pixels.
  EXPECT_NEAR(faces[0].center().x, 0.5, 0.05);
  EXPECT_NEAR(faces[0].center().y, 105.0 / 240, 0.06);
  EXPECT_GT(faces[0].width, 0.22);
  EXPECT_LT(faces[0].width, 0.5);
}

TEST(FaceDetector, FindsTheFaceInALargePictureAtTheSamePlace) {
  auto detector = FaceDetector::make();
  ASSERT_TRUE(detector.has_value());
  // Larger than the search size: the picture is scaled down first, the rectangle stays in fractions.
  const PixelBuffer picture = testing::scaledPicture(testing::drawnFace(), 1600, 1200);
  const auto faces = (*detector)->faces(picture);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(faces[0].center().x, 0.5, 0.05);
  EXPECT_NEAR(faces[0].center().y, 105.0 / 240, 0.06);
}

TEST(FaceDetector, FindsNothingWithoutAFaceOrPixels) {
  auto detector = FaceDetector::make();
  ASSERT_TRUE(detector.has_value());
  EXPECT_TRUE((*detector)->faces(testing::solidPicture(320, 240, 200, 170, 120)).empty());
  EXPECT_TRUE((*detector)->faces(PixelBuffer{}).empty());
  PixelBuffer truncated = testing::drawnFace();
  truncated.bytes.resize(truncated.bytes.size() / 2);
  EXPECT_TRUE((*detector)->faces(truncated).empty());
}

}  // namespace
}  // namespace vx::vision
