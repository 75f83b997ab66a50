#include "render/Analysis/MovieSampler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/PictureMovie.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/VisionFixtures.h"

namespace vx {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace movie_sampler_test {

namespace fs = std::filesystem;

// Ten seconds at 5 fps, frame n an even grey of level 20 + 4n.
constexpr int kSamplerFps = 5;
constexpr int kGreyStep = 4;

int frameShown(const PixelBuffer& picture) {
  double sum = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      sum += picture.bytes[static_cast<std::size_t>(y * picture.bytesPerRow + x * 4 + 1)];
  return static_cast<int>(std::lround((sum / (picture.width * picture.height) - 20) / kGreyStep));
}

class MovieSamplerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(testing::makeTestFolder("movie-sampler"));
    ASSERT_TRUE(
        testing::writePictureMovie(*folder_ / "counting.mov", {64, 36, kSamplerFps, 50, 10}, [](int n) {
          const auto grey = static_cast<std::uint8_t>(20 + kGreyStep * n);
          return testing::solidPicture(64, 36, grey, grey, grey);
        }));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }

  static std::vector<int> framesAt(const std::vector<double>& times, const fs::path& movie) {
    std::vector<int> frames;
    MovieSampler::sample(movie, times, [&](double, const PixelBuffer* picture) {
      frames.push_back(picture ? frameShown(*picture) : -1);
      return true;
    });
    return frames;
  }

  static fs::path* folder_;
};

fs::path* MovieSamplerTest::folder_ = nullptr;

TEST_F(MovieSamplerTest, GivesTheFrameOnScreenAtEachTime) {
  struct Case {
    std::vector<double> times;
    std::vector<int> frames;
  };
  const fs::path movie = *folder_ / "counting.mov";
  for (const Case& c : std::vector<Case>{
           {{0, 0.2, 0.4, 0.6}, {0, 1, 2, 3}},
           {{0.1, 0.19, 0.2, 0.39}, {0, 0, 1, 1}},
           // Frames that follow each other, then a jump far enough ahead to be sought.
           {{0, 0.2, 5.0, 5.2, 9.9}, {0, 1, 25, 26, 49}},
           {{3.0, 3.0, 7.1}, {15, 15, 35}},
       }) {
    EXPECT_EQ(framesAt(c.times, movie), c.frames) << c.times.back();
  }
}

TEST_F(MovieSamplerTest, AMissingMovieGivesNoPicturesAndTheSinkCanStop) {
  EXPECT_EQ(framesAt({0, 1, 2}, *folder_ / "missing.mov"), (std::vector<int>{-1, -1, -1}));
  int calls = 0;
  const std::vector<double> times{0, 1, 2};
  EXPECT_FALSE(MovieSampler::sample(*folder_ / "counting.mov", times, [&](double, const PixelBuffer*) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
}

TEST_F(MovieSamplerTest, TheDecodedPassGivesTheDecodersOwnPlanesOfTheSameFrames) {
  std::vector<int> frames;
  const std::vector<double> times{0, 0.2, 5.0, 9.9};
  EXPECT_TRUE(MovieSampler::sampleDecoded(
      *folder_ / "counting.mov", times, [&](double, const DecodedPlanes* planes, const PixelBuffer* picture) {
        EXPECT_FALSE(picture) << "a movie of 8-bit 4:2:0 is read without converting it";
        if (!planes) return frames.push_back(-1), true;
        double sum = 0;
        for (int y = 0; y < planes->height; ++y)
          for (int x = 0; x < planes->width; ++x) sum += planes->data[0][y * planes->bytesPerRow[0] + x];
        const double luma = sum / (planes->width * planes->height);
        const double grey = planes->fullRange ? luma : (luma - 16) * 255 / 219;
        frames.push_back(static_cast<int>(std::lround((grey - 20) / kGreyStep)));
        return true;
      }));
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 25, 49}));
}

TEST(MovieSamplerTimes, AddsOrMultipliesAndRefusesUnusableSteps) {
  using MovieSampler::Stepping;
  std::vector<double> added;
  for (double t = 0; t < 1; t += 0.2) added.push_back(t);
  EXPECT_EQ(MovieSampler::sampleTimes(1, 0.2, Stepping::repeatedAddition), added);
  // Ten additions of 0.1 fall short of 1, ten times 0.1 does not.
  EXPECT_EQ(MovieSampler::sampleTimes(1, 0.1, Stepping::repeatedAddition)->size(), 11u);
  EXPECT_EQ(MovieSampler::sampleTimes(1, 0.1, Stepping::multiplication)->size(), 10u);

  const auto multiplied = MovieSampler::sampleTimes(10, 0.5, Stepping::multiplication);
  ASSERT_TRUE(multiplied.has_value());
  ASSERT_EQ(multiplied->size(), 20u);
  EXPECT_EQ(multiplied->back(), 9.5);

  EXPECT_EQ(MovieSampler::sampleTimes(0, 0.5, Stepping::multiplication), std::vector<double>{});
  for (double step : {0.0, -1.0, 0.0009, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(MovieSampler::sampleTimes(1, step, Stepping::repeatedAddition).has_value()) << step;
  }
  EXPECT_FALSE(MovieSampler::sampleTimes(1e9, 0.001, Stepping::multiplication).has_value());
}

}  // namespace movie_sampler_test
}  // namespace vx
