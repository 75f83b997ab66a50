#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/camera/TestPatternCamera.h"
#include "platform/dispatch/Clock.h"

namespace vx {
namespace {

TEST(TestPatternCamera, DeliversMovingPicturesAtItsRateOnTheHostClock) {
  TestPatternCamera camera;
  std::mutex mutex;
  std::vector<CameraFrame> frames;
  const double before = hostClock().seconds();
  auto format = camera.start({320, 180, 20}, [&](const CameraFrame& f) {
    std::lock_guard lock(mutex);
    frames.push_back(f);
  });
  ASSERT_TRUE(format);
  EXPECT_EQ(*format, (CameraFormat{320, 180, 20}));
  // Five frames, however busy the machine; never more than the time since the start allows.
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (frames.size() >= 5) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  camera.stop();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex);
    count = frames.size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::lock_guard lock(mutex);
  EXPECT_EQ(frames.size(), count) << "a frame came after stop()";
  EXPECT_LE(static_cast<double>(count), elapsed / 0.05 + 2);
  EXPECT_GE(frames.front().hostTime, before - 0.01);
  // One interval apart, or whole intervals when the machine was too busy to take every frame.
  for (std::size_t i = 1; i < count; ++i) {
    const double steps = (frames[i].hostTime - frames[i - 1].hostTime) / 0.05;
    EXPECT_GE(steps, 1 - 1e-6);
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
  }
  EXPECT_EQ(frames[0].image->width, 320);
  EXPECT_NE(*frames[0].image, *frames[1].image);
}

TEST(TestPatternCamera, OddSidesBecomeEvenAndEmptyRequestsAreRefused) {
  TestPatternCamera camera;
  auto format = camera.start({321, 181, 30}, {});
  ASSERT_TRUE(format);
  EXPECT_EQ(format->width, 320);
  EXPECT_EQ(format->height, 180);
  EXPECT_EQ(camera.start({320, 180, 30}, {}).error().kind(), CameraError::Kind::alreadyStarted);
  camera.stop();
  EXPECT_EQ(camera.start({0, 180, 30}, {}).error().kind(), CameraError::Kind::formatUnsupported);
}

TEST(TestPatternCamera, AnUnpluggedCameraEndsOnce) {
  TestPatternCamera camera;
  std::mutex mutex;
  std::vector<CameraError> ends;
  ASSERT_TRUE(camera.start({64, 48, 50}, {}, [&](const CameraError& e) {
    std::lock_guard lock(mutex);
    ends.push_back(e);
  }));
  camera.simulateUnplug();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  camera.stop();
  std::lock_guard lock(mutex);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].kind(), CameraError::Kind::deviceLost);
}

TEST(TestPatternCameraDevices, OffersTheOnePattern) {
  TestPatternCameraDevices devices;
  ASSERT_EQ(devices.cameras().size(), 1u);
  EXPECT_TRUE(devices.open(TestPatternCamera::kUniqueID));
  EXPECT_EQ(devices.open("other").error().kind(), CameraError::Kind::deviceNotFound);
}

}  // namespace
}  // namespace vx
