#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture/CaptureConfiguration.h"

namespace vx {
namespace {

CaptureConfiguration withLimit(int maxDimension) {
  CaptureConfiguration configuration;
  configuration.maxDimension = maxDimension;
  return configuration;
}

TEST(CaptureConfiguration, CaptureSizeFitsTheLimitWithEvenSides) {
  struct Case {
    SizeF source;
    double scale;
    int maxDimension;
    Size2 expected;
  };
  const Case cases[] = {
      {{1512, 982}, 2, 7680, {3024, 1964}},  // within the limit: only scaled by the display
      {{5120, 2880}, 2, 7680, {7680, 4320}},
      {{3840, 2160}, 2, 7680, {7680, 4320}},  // a longest side equal to the limit is kept
      {{1001, 601}, 1, 7680, {1000, 600}},    // odd sides lose one pixel
      {{1366, 768}, 1, 1280, {1280, 720}},    // 719.6 rounds to 720
      {{800, 1280}, 2, 1920, {1200, 1920}},   // the height is the longer side
      {{1000, 1000}, 1.5, 1000, {1000, 1000}},
      {{333, 333}, 1, 7680, {332, 332}},
      {{100.5, 10.5}, 1, 7680, {100, 10}},  // halves round away from zero: 101 → 100, 11 → 10
      {{1921, 1081}, 1, 0, {1920, 1080}},   // no limit: the source's own size
      {{1920, 1080}, 2, -5, {3840, 2160}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withLimit(c.maxDimension).captureSize(c.source, c.scale), c.expected)
        << c.source.width << "×" << c.source.height << " @" << c.scale << " ≤" << c.maxDimension;
  }
}

TEST(CaptureConfiguration, CaptureSizeOfUnusableSidesIsClampedNotWrapped) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(withLimit(7680).captureSize({inf, 1080}, 1), (Size2{0, 0}));
  EXPECT_EQ(withLimit(7680).captureSize({nan, 1080}, 1), (Size2{0, 1080}));
  EXPECT_EQ(withLimit(7680).captureSize({1920, 1080}, nan), (Size2{0, 0}));
  EXPECT_EQ(withLimit(std::numeric_limits<int>::max()).captureSize({1e300, 1}, 1), (Size2{2147483646, 0}));
}

TEST(CaptureConfiguration, HoldsSixteenSettingsInOrder) {
  const CaptureConfiguration configuration{CaptureTarget::window(4512),
                                           30,
                                           1920,
                                           true,
                                           true,
                                           false,
                                           "cam-1",
                                           std::nullopt,
                                           true,
                                           true,
                                           false,
                                           true,
                                           false,
                                           false,
                                           3,
                                           DemoMode::terminal};
  EXPECT_EQ(configuration.fps, 30);
  EXPECT_EQ(configuration.cameraDeviceID, "cam-1");
  EXPECT_FALSE(configuration.microphoneDeviceID);
  EXPECT_EQ(configuration.countdownSeconds, 3);
  EXPECT_EQ(configuration.mode, DemoMode::terminal);
  EXPECT_FALSE(CaptureConfiguration{}.cameraDeviceID);
}

}  // namespace
}  // namespace vx
