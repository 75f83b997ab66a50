#include "platform/vision/PersonSegmenter.h"

#include <gtest/gtest.h>

#include "tests/support/VisionFixtures.h"

namespace vx::vision {
namespace {

// Intersection over union of the mask (person where coverage is at least half) with the drawn
// person, sampled at the mask's resolution.
double overlapWithDrawnPerson(const PersonMask& mask, const PixelBuffer& person) {
  int both = 0, either = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      const bool masked = mask.coverage[static_cast<std::size_t>(y * mask.width + x)] >= 128;
      const int px = x * person.width / mask.width, py = y * person.height / mask.height;
      const bool drawn = person.bytes[static_cast<std::size_t>(py * person.bytesPerRow + px * 4)] >= 128;
      both += masked && drawn;
      either += masked || drawn;
    }
  }
  return either > 0 ? static_cast<double>(both) / either : 0;
}

class PersonSegmenterDetail : public ::testing::TestWithParam<PersonSegmenter::Detail> {};

TEST_P(PersonSegmenterDetail, CutsOutTheDrawnPerson) {
  auto segmenter = PersonSegmenter::make(GetParam());
  ASSERT_TRUE(segmenter.has_value());
  const PixelBuffer person = testing::drawnFacePerson();
  ASSERT_TRUE(person.isValid());

  // The same picture at camera size and at its own size.
  for (const PixelBuffer& picture :
       {testing::scaledPicture(testing::drawnFace(), 1280, 960), testing::drawnFace()}) {
    auto mask = (*segmenter)->segment(picture);
    ASSERT_TRUE(mask.has_value());
    ASSERT_TRUE(mask->has_value());
    const PersonMask& m = **mask;
    const int side = GetParam() == PersonSegmenter::Detail::fast ? PersonSegmenter::kFastSide
                                                                 : PersonSegmenter::kAccurateSide;
    EXPECT_EQ(std::max(m.width, m.height), std::min(side, std::max(picture.width, picture.height)));
    EXPECT_EQ(m.width * picture.height, m.height * picture.width);
    ASSERT_EQ(m.coverage.size(), static_cast<std::size_t>(m.width * m.height));
    EXPECT_GT(overlapWithDrawnPerson(m, person), 0.9) << picture.width;
    // The corners are background, the middle of the face is the person.
    EXPECT_EQ(m.coverage.front(), 0);
    EXPECT_EQ(m.coverage[static_cast<std::size_t>(m.width - 1)], 0);
    EXPECT_EQ(m.coverage[static_cast<std::size_t>((m.height * 105 / 240) * m.width + m.width / 2)], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Details, PersonSegmenterDetail,
                         ::testing::Values(PersonSegmenter::Detail::fast, PersonSegmenter::Detail::accurate),
                         [](const auto& info) {
                           return std::string(info.param == PersonSegmenter::Detail::fast ? "fast"
                                                                                          : "accurate");
                         });

TEST(PersonSegmenter, HasNoCutOutWithoutAFace) {
  auto segmenter = PersonSegmenter::make(PersonSegmenter::Detail::fast);
  ASSERT_TRUE(segmenter.has_value());
  auto mask = (*segmenter)->segment(testing::solidPicture(640, 360, 30, 90, 200));
  ASSERT_TRUE(mask.has_value());
  EXPECT_FALSE(mask->has_value());
}

TEST(PersonSegmenter, RefusesAPictureWithoutPixels) {
  auto segmenter = PersonSegmenter::make(PersonSegmenter::Detail::fast);
  ASSERT_TRUE(segmenter.has_value());
  EXPECT_EQ((*segmenter)->segment(PixelBuffer{}).error(), ImageAnalysisError::invalidPicture);
}

TEST(PersonSegmenter, CutsOutAFaceThatFillsThePicture) {
  // Cropped to the head: nearly no background is left for GrabCut to learn from.
  const PixelBuffer face = testing::drawnFace();
  PixelBuffer crop = PixelBuffer::make(100, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 100; ++x)
      for (int c = 0; c < 4; ++c)
        crop.bytes[static_cast<std::size_t>(y * crop.bytesPerRow + x * 4 + c)] =
            face.bytes[static_cast<std::size_t>((y + 45) * face.bytesPerRow + (x + 110) * 4 + c)];
  auto segmenter = PersonSegmenter::make(PersonSegmenter::Detail::accurate);
  ASSERT_TRUE(segmenter.has_value());
  auto mask = (*segmenter)->segment(testing::scaledPicture(crop, 300, 360));
  // Found or not, the face gives no failure; found, its middle is the person.
  ASSERT_TRUE(mask.has_value());
  if (mask->has_value()) {
    const PersonMask& m = **mask;
    EXPECT_EQ(m.coverage[static_cast<std::size_t>((m.height / 2) * m.width + m.width / 2)], 255);
  }
}

}  // namespace
}  // namespace vx::vision
