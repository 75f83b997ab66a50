#include "platform/vision/ImageDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vision/FaceDetector.h"
#include "platform/vision/PersonSegmenter.h"
#include "tests/support/VisionFixtures.h"

namespace vx::vision {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace image_descriptor_test {

double length(const ImageDescriptor& d) {
  double sum = 0;
  for (float v : d.values) sum += static_cast<double>(v) * v;
  return std::sqrt(sum);
}

TEST(ImageDescriptor, IsTheSameForTheSamePictureAndFarForAnother) {
  const PixelBuffer face = testing::drawnFace();
  const auto a = ImageDescriptor::of(face);
  const auto again = ImageDescriptor::of(face);
  const auto scaled = ImageDescriptor::of(testing::scaledPicture(face, 1280, 960));
  const auto plain = ImageDescriptor::of(testing::solidPicture(320, 240, 250, 250, 250));
  ASSERT_TRUE(a && again && scaled && plain);
  EXPECT_EQ(*a, *again);
  EXPECT_LE(length(*a), 1.0 + 1e-6);
  EXPECT_EQ(a->distance(*again), 0.0);
  // The same picture at another size is described alike: it is described at one size.
  EXPECT_LT(*a->distance(*scaled), 0.05);
  EXPECT_GT(*a->distance(*plain), 0.3);
  EXPECT_EQ(a->distance(*plain), plain->distance(*a));
  EXPECT_FALSE(a->distance(ImageDescriptor{}).has_value());
}

TEST(OddPictures, AreDescribedAndHaveNoFaceOrCutOutWithoutFailing) {
  auto detector = FaceDetector::make();
  auto segmenter = PersonSegmenter::make(PersonSegmenter::Detail::accurate);
  ASSERT_TRUE(detector && segmenter);
  for (auto [w, h] : {std::pair{1, 1}, {2, 1000}, {5000, 3}, {7, 7}}) {
    const PixelBuffer picture = testing::solidPicture(w, h, 10, 200, 30);
    EXPECT_TRUE(ImageDescriptor::of(picture).has_value()) << w << "x" << h;
    EXPECT_TRUE((*detector)->faces(picture).empty()) << w << "x" << h;
    auto mask = (*segmenter)->segment(picture);
    ASSERT_TRUE(mask.has_value()) << w << "x" << h;
    EXPECT_FALSE(mask->has_value());
  }
  EXPECT_FALSE(ImageDescriptor::of(PixelBuffer{}).has_value());
}

}  // namespace image_descriptor_test
}  // namespace vx::vision
