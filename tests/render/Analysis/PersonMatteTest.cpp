#include "render/Analysis/PersonMatte.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "render/Analysis/SegmentingPersonMatte.h"
#include "tests/support/VisionFixtures.h"

namespace vx {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace person_matte_test {

using Result = std::expected<std::optional<MatteBuffer>, vision::ImageAnalysisError>;

MatteBuffer maskOfSize(int width, int height) {
  return {MatteBuffer::Format::oneComponent8, width, height, width,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 255)};
}

std::shared_ptr<const PixelBuffer> frame(int grey = 90) {
  return std::make_shared<const PixelBuffer>(testing::solidPicture(16, 9, grey, grey, grey));
}

// A segmentation that counts its runs and gives whatever the test sets next.
struct ScriptedSegmentation {
  int runs = 0;
  Result next = maskOfSize(4, 3);
};

SegmentingPersonMatte matteOver(ScriptedSegmentation& script) {
  return SegmentingPersonMatte([&script](const PixelBuffer&) {
    ++script.runs;
    return script.next;
  });
}

TEST(SegmentingPersonMatte, SegmentsTheSameFrameObjectOnceAndAnEqualCopyAgain) {
  ScriptedSegmentation script;
  auto matte = matteOver(script);
  const auto first = frame();
  const auto mask = matte.matte(first);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(matte.matte(first), mask);
  EXPECT_EQ(script.runs, 1);

  const auto copy = std::make_shared<const PixelBuffer>(*first);
  ASSERT_NE(matte.matte(copy), nullptr);
  EXPECT_EQ(script.runs, 2);
  // The cache holds one frame: the first is segmented again after the copy replaced it.
  matte.matte(first);
  EXPECT_EQ(script.runs, 3);
}

TEST(SegmentingPersonMatte, AFailureGivesNothingAndKeepsTheCache) {
  ScriptedSegmentation script;
  auto matte = matteOver(script);
  const auto cachedFrame = frame(10);
  const auto mask = matte.matte(cachedFrame);

  script.next = std::unexpected(vision::ImageAnalysisError::analysisFailed);
  EXPECT_EQ(matte.matte(frame(20)), nullptr);
  EXPECT_EQ(script.runs, 2);
  EXPECT_EQ(matte.matte(cachedFrame), mask);
  EXPECT_EQ(script.runs, 2);
}

TEST(SegmentingPersonMatte, AFrameWithoutAPersonIsSegmentedAgainWhenAskedAgain) {
  ScriptedSegmentation script;
  script.next = std::nullopt;
  auto matte = matteOver(script);
  const auto empty = frame();
  EXPECT_EQ(matte.matte(empty), nullptr);
  EXPECT_EQ(matte.matte(empty), nullptr);
  EXPECT_EQ(script.runs, 2);
  EXPECT_EQ(matte.matte(nullptr), nullptr);
  EXPECT_EQ(script.runs, 2);
}

TEST(SegmentingPersonMatte, NeverRunsTwoSegmentationsAtOnce) {
  std::atomic<int> running = 0, most = 0;
  SegmentingPersonMatte matte([&](const PixelBuffer&) -> Result {
    const int now = ++running;
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --running;
    return maskOfSize(2, 2);
  });
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&matte] {
      for (int i = 0; i < 20; ++i) matte.matte(frame(i));
    });
  }
  threads.clear();
  EXPECT_EQ(most.load(), 1);
}

class PersonMatteQuality : public ::testing::TestWithParam<PersonMatte::Quality> {};

TEST_P(PersonMatteQuality, MattesACameraFrameWithAFaceAndNotOneWithout) {
  const auto matte = PersonMatte::make(GetParam());
  const auto withFace =
      std::make_shared<const PixelBuffer>(testing::scaledPicture(testing::drawnFace(), 640, 480));
  const auto mask = matte->matte(withFace);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->format, MatteBuffer::Format::oneComponent8);
  EXPECT_GT(mask->width, 0);
  EXPECT_GE(mask->bytesPerRow, mask->width);
  ASSERT_EQ(mask->bytes.size(), static_cast<std::size_t>(mask->bytesPerRow * mask->height));
  // Person in the middle of the face, background in the top corners.
  EXPECT_GT(
      mask->bytes[static_cast<std::size_t>((mask->height * 105 / 240) * mask->bytesPerRow + mask->width / 2)],
      200);
  EXPECT_LT(mask->bytes[0], 30);
  EXPECT_LT(mask->bytes[static_cast<std::size_t>(mask->width - 1)], 30);
  EXPECT_EQ(matte->matte(withFace), mask);

  EXPECT_EQ(matte->matte(std::make_shared<const PixelBuffer>(testing::solidPicture(640, 480, 40, 40, 40))),
            nullptr);
}

INSTANTIATE_TEST_SUITE_P(Qualities, PersonMatteQuality,
                         ::testing::Values(PersonMatte::Quality::fast, PersonMatte::Quality::accurate),
                         [](const auto& info) {
                           return std::string(info.param == PersonMatte::Quality::fast ? "fast" : "accurate");
                         });

}  // namespace person_matte_test
}  // namespace vx
