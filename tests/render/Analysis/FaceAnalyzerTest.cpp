#include "render/Analysis/FaceAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "platform/vision/FaceDetector.h"
#include "platform/vision/HeadTurnEstimator.h"
#include "tests/support/PictureMovie.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/VisionFixtures.h"

namespace vx {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace face_analyzer_test {

namespace fs = std::filesystem;

// The drawn face mirrored left to right: turned the other way.
PixelBuffer mirrored(const PixelBuffer& picture) {
  PixelBuffer out = PixelBuffer::make(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 4; ++c)
        out.bytes[static_cast<std::size_t>(y * out.bytesPerRow + x * 4 + c)] =
            picture
                .bytes[static_cast<std::size_t>(y * picture.bytesPerRow + (picture.width - 1 - x) * 4 + c)];
  return out;
}

class FaceAnalyzerTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("face-analyzer"); }
  void TearDown() override { fs::remove_all(folder_); }

  // One second at 10 fps: the background alone for the frames before `faceFrom`, then the drawn face.
  fs::path faceMovie(int faceFrom = 0) {
    const fs::path path = folder_ / "camera.mov";
    const PixelBuffer face = testing::drawnFace();
    const PixelBuffer empty = testing::solidPicture(face.width, face.height, 190, 160, 110);
    EXPECT_TRUE(testing::writePictureMovie(path, {}, [&](int n) { return n < faceFrom ? empty : face; }));
    return path;
  }

  fs::path folder_;
};

TEST_F(FaceAnalyzerTest, SamplesEveryIntervalByRepeatedAdditionAndEndsProgressAtOne) {
  const fs::path movie = faceMovie();
  std::vector<double> progress;
  auto samples = FaceAnalyzer::faces(movie, 0.2, [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(samples.has_value());

  std::vector<double> expected;
  for (double t = 0; t < 1.0; t += 0.2) expected.push_back(t);
  ASSERT_EQ(expected.size(), 5u);
  ASSERT_EQ(samples->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FaceSample& s = (*samples)[i];
    EXPECT_EQ(s.t, expected[i]);
    EXPECT_NEAR(s.rect.center().x, 0.5, 0.05);
    EXPECT_NEAR(s.rect.center().y, 105.0 / 240, 0.06);
    ASSERT_TRUE(s.yaw.has_value());
    EXPECT_LT(std::fabs(*s.yaw), 0.12);
    EXPECT_FALSE(s.pitch.has_value());
  }
  ASSERT_EQ(progress.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(progress[i], expected[i]);
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(FaceAnalyzerTest, TimesWithoutAFaceHaveNoSampleButProgressAdvances) {
  const fs::path movie = faceMovie(5);
  int calls = 0;
  auto samples = FaceAnalyzer::faces(movie, 0.2, [&](double) { ++calls; });
  ASSERT_TRUE(samples.has_value());
  ASSERT_EQ(samples->size(), 2u);
  EXPECT_NEAR((*samples)[0].t, 0.6, 1e-9);
  EXPECT_NEAR((*samples)[1].t, 0.8, 1e-9);
  EXPECT_EQ(calls, 6);
}

TEST_F(FaceAnalyzerTest, AMovieWithoutPicturesGivesNoSamplesAndStillFinishes) {
  const fs::path movie = folder_ / "sound.m4a";
  ASSERT_TRUE(testing::runCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -c:a aac " +
                                  testing::quoted(movie) + " 2>&1")
                  .empty());
  std::vector<double> progress;
  auto samples = FaceAnalyzer::faces(movie, 0.25, [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(samples.has_value());
  EXPECT_TRUE(samples->empty());
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(FaceAnalyzerTest, FailsForAMissingMovieABadIntervalAndCancellation) {
  EXPECT_EQ(FaceAnalyzer::faces(folder_ / "missing.mov", 0.2).error(), AnalysisError::movieUnreadable);
  const fs::path movie = faceMovie();
  for (double interval : {0.0, -0.2, 0.0001, std::nan("")}) {
    EXPECT_EQ(FaceAnalyzer::faces(movie, interval).error(), AnalysisError::invalidInterval) << interval;
  }

  std::stop_source stop;
  int calls = 0;
  auto cancelled = FaceAnalyzer::faces(
      movie, 0.2,
      [&](double) {
        ++calls;
        stop.request_stop();
      },
      stop.get_token());
  EXPECT_EQ(cancelled.error(), AnalysisError::cancelled);
  EXPECT_EQ(calls, 1);
}

TEST(FaceAnalyzer, ReportsTheTurnOfTheDrawnFace) {
  auto detector = vision::FaceDetector::make();
  auto turn = vision::HeadTurnEstimator::make();
  ASSERT_TRUE(detector && turn);
  const PixelBuffer turned = testing::loadVisionFixture("drawn-face-turned.png");
  ASSERT_TRUE(turned.isValid());

  const auto front = FaceAnalyzer::largestFace(testing::drawnFace(), **detector, turn->get());
  const auto right = FaceAnalyzer::largestFace(turned, **detector, turn->get());
  const auto left = FaceAnalyzer::largestFace(mirrored(turned), **detector, turn->get());
  ASSERT_TRUE(front && right && left);
  ASSERT_TRUE(front->yaw && right->yaw && left->yaw);
  // Facing the camera, as the camera director counts it, is a turn of less than 0.35.
  EXPECT_LT(std::fabs(*front->yaw), 0.12);
  EXPECT_GT(*right->yaw, 0.2);
  EXPECT_LT(*left->yaw, -0.2);
  EXPECT_FALSE(front->pitch.has_value());

  // Without the landmarks the face is still found, with no turn.
  const auto plain = FaceAnalyzer::largestFace(turned, **detector);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->rect, right->rect);
  EXPECT_FALSE(plain->yaw.has_value());
  EXPECT_FALSE(FaceAnalyzer::largestFace(testing::solidPicture(64, 48, 1, 2, 3), **detector).has_value());
}

TEST(FaceAnalyzer, TheLargestRectangleWinsAndTheFirstOfEqualOnes) {
  const NormalizedRect small{0, 0, 0.1, 0.1}, big{0.5, 0.5, 0.25, 0.25}, bigToo{0.1, 0.6, 0.5, 0.125};
  struct Case {
    std::vector<NormalizedRect> rects;
    std::optional<std::size_t> chosen;
  };
  for (const Case& c : std::vector<Case>{{{}, std::nullopt},
                                         {{small}, 0},
                                         {{small, big}, 1},
                                         {{big, small}, 0},
                                         {{big, bigToo}, 0},
                                         {{bigToo, big}, 0},
                                         {{small, big, bigToo}, 1}}) {
    EXPECT_EQ(FaceAnalyzer::largest(c.rects), c.chosen) << c.rects.size();
  }
}

}  // namespace face_analyzer_test
}  // namespace vx
