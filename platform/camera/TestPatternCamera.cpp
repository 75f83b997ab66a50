#include "platform/camera/TestPatternCamera.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/dispatch/WorkerStop.h"

namespace vx {

namespace {
// The largest picture the pattern paints; larger requests are clamped.
constexpr int kMaxSide = 4096;
}  // namespace

PixelBuffer testPatternFrame(int width, int height, std::int64_t index) {
  // BGRA: white, yellow, cyan, green, magenta, red, blue, black.
  static constexpr std::array<std::array<std::uint8_t, 3>, 8> bars{{{255, 255, 255},
                                                                    {0, 255, 255},
                                                                    {255, 255, 0},
                                                                    {0, 255, 0},
                                                                    {255, 0, 255},
                                                                    {0, 0, 255},
                                                                    {255, 0, 0},
                                                                    {0, 0, 0}}};
  PixelBuffer picture = PixelBuffer::make(width, height);
  const int moving = static_cast<int>((index * 4) % std::max(width, 1));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
    for (int x = 0; x < width; ++x) {
      const auto& bar = bars[static_cast<std::size_t>(x * 8 / width)];
      const bool marker = x >= moving && x < moving + 8;
      row[x * 4 + 0] = marker ? 128 : bar[0];
      row[x * 4 + 1] = marker ? 128 : bar[1];
      row[x * 4 + 2] = marker ? 128 : bar[2];
      row[x * 4 + 3] = 255;
    }
  }
  return picture;
}

TestPatternCamera::TestPatternCamera(const Clock& clock) : clock_(clock) {}

TestPatternCamera::~TestPatternCamera() { stop(); }

std::expected<CameraFormat, CameraError> TestPatternCamera::start(const CameraRequest& request,
                                                                  FrameHandler onFrame, EndHandler onEnd) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return std::unexpected(CameraError(CameraError::Kind::alreadyStarted));
  if (request.width <= 0 || request.height <= 0 || request.framesPerSecond <= 0) {
    return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, "empty picture"));
  }
  // Even sides, as the encoders want them.
  const CameraFormat format{std::min(request.width, kMaxSide) & ~1, std::min(request.height, kMaxSide) & ~1,
                            static_cast<double>(std::min(request.framesPerSecond, 120))};
  if (format.width == 0 || format.height == 0) {
    return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, "empty picture"));
  }
  thread_ = std::jthread([this, format, onFrame = std::move(onFrame), onEnd = std::move(onEnd)](
                             std::stop_token stop) { run(stop, format, onFrame, onEnd); });
  return format;
}

void TestPatternCamera::stop() {
  stopWorker(thread_, mutex_);
}

void TestPatternCamera::run(std::stop_token stop, CameraFormat format, FrameHandler onFrame,
                            EndHandler onEnd) {
  const auto start = clock_.now();
  const auto interval = std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / format.framesPerSecond));
  for (std::int64_t index = 0; !stop.stop_requested(); ++index) {
    // Like a sensor, the pattern does not wait for a slow reader: frames it could not hand over
    // in time are skipped.
    index = std::max(index, (clock_.now() - start) / interval);
    const auto taken = start + index * interval;
    if (!clock_.sleepUntil(taken, stop)) return;
    if (unplug_) {
      if (onEnd) onEnd(CameraError(CameraError::Kind::deviceLost));
      return;
    }
    if (hang_) continue;
    auto picture = std::make_shared<const PixelBuffer>(testPatternFrame(format.width, format.height, index));
    if (onFrame) onFrame(CameraFrame{std::move(picture), std::chrono::duration<double>(taken).count()});
  }
}

std::vector<CameraDeviceInfo> TestPatternCameraDevices::cameras() const {
  return {CameraDeviceInfo{TestPatternCamera::kUniqueID, "Test Pattern"}};
}

std::expected<std::unique_ptr<Camera>, CameraError> TestPatternCameraDevices::open(
    const std::string& uniqueID) const {
  if (uniqueID != TestPatternCamera::kUniqueID) {
    return std::unexpected(CameraError(CameraError::Kind::deviceNotFound, uniqueID));
  }
  return std::make_unique<TestPatternCamera>();
}

}  // namespace vx
