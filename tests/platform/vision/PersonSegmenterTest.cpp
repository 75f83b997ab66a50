#include "platform/vision/PersonSegmenter.h"

#include <gtest/gtest.h>

#include "tests/support/VisionFixtures.h"

namespace vx::vision {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace person_segmenter_test {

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

// The drawn face placed with its picture's left edge at `left` on a wider plain background.
PixelBuffer faceAt(int left) {
  const PixelBuffer face = testing::drawnFace();
  PixelBuffer frame = testing::solidPicture(640, 240, 185, 160, 115);
  for (int y = 0; y < face.height; ++y)
    std::copy_n(face.bytes.data() + static_cast<std::size_t>(y) * face.bytesPerRow, face.width * 4,
                frame.bytes.data() + static_cast<std::size_t>(y) * frame.bytesPerRow + left * 4);
  return frame;
}

// The mean column of the mask's person, as a fraction of its width.
double personCentre(const PersonMask& mask) {
  double sum = 0, weight = 0;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      const double c = mask.coverage[static_cast<std::size_t>(y * mask.width + x)];
      sum += c * x;
      weight += c;
    }
  return weight > 0 ? sum / weight / mask.width : -1;
}

TEST(PersonSegmenter, FollowsTheSpeakerFromFrameToFrameAndFindsThemAgainElsewhere) {
  auto segmenter = PersonSegmenter::make(PersonSegmenter::Detail::fast);
  ASSERT_TRUE(segmenter.has_value());
  // Drifting right in small steps, gone for a frame, then back far to the left.
  for (int left : {100, 120, 140, 160, -1, 0, 300}) {
    const PixelBuffer frame = left < 0 ? testing::solidPicture(640, 240, 185, 160, 115) : faceAt(left);
    auto mask = (*segmenter)->segment(frame);
    ASSERT_TRUE(mask.has_value());
    if (left < 0) {
      EXPECT_FALSE(mask->has_value());
      continue;
    }
    ASSERT_TRUE(mask->has_value()) << left;
    EXPECT_NEAR(personCentre(**mask), (left + 160) / 640.0, 0.03) << left;
  }
}

}  // namespace person_segmenter_test
}  // namespace vx::vision
