#pragma once
// A camera that paints a moving test pattern on a thread of its own at its frame rate, stamped on
// the host clock, skipping the frames a slow reader had no time for: the deterministic camera of
// the tests, beside the V4L2 ones. The application never offers it.

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/camera/Camera.h"
#include "platform/dispatch/Clock.h"

namespace vx {

class TestPatternCamera final : public Camera {
 public:
  static constexpr const char* kUniqueID = "vexmara-test-pattern";

  explicit TestPatternCamera(const Clock& clock = hostClock());
  ~TestPatternCamera() override;

  const CameraDeviceInfo& device() const override { return device_; }
  std::expected<CameraFormat, CameraError> start(const CameraRequest& request, FrameHandler onFrame,
                                                 EndHandler onEnd = {}) override;
  void stop() override;

  // Stops delivering without ending, as a camera that hangs.
  void simulateHang() { hang_ = true; }
  // Ends the stream as an unplugged camera: the end handler runs with deviceLost.
  void simulateUnplug() { unplug_ = true; }

 private:
  void run(std::stop_token stop, CameraFormat format, FrameHandler onFrame, EndHandler onEnd);

  const Clock& clock_;
  const CameraDeviceInfo device_{kUniqueID, "Test Pattern"};
  std::mutex mutex_;
  std::atomic<bool> hang_{false};
  std::atomic<bool> unplug_{false};
  std::jthread thread_;
};

// Offers the one test-pattern camera.
class TestPatternCameraDevices final : public CameraDevices {
 public:
  std::vector<CameraDeviceInfo> cameras() const override;
  std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& uniqueID) const override;
};

// The picture of frame `index`: colour bars with a bar that moves one step per frame.
PixelBuffer testPatternFrame(int width, int height, std::int64_t index);

}  // namespace vx
