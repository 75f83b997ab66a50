#include "app/Recorder/CameraPreview.h"

#include <algorithm>

#include "app/Recorder/CameraPicture.h"
#include "capture/CameraFraming.h"
#include "platform/dispatch/MainQueue.h"

namespace vx {

namespace {
// What the preview asks of a camera: enough for a bubble of 420 points at scale 2.
constexpr CameraRequest kPreviewRequest{1280, 720, 30};
}  // namespace

CameraPreview::CameraPreview(std::shared_ptr<const CameraDevices> devices, MainQueue& main)
    : devices_(std::move(devices)), main_(main) {}

CameraPreview::~CameraPreview() {
  ++generation_;
  queue_.sync([this] { teardown(); });
}

void CameraPreview::start(std::optional<std::string> deviceID) {
  if (isRunning_) {
    if (deviceID == deviceID_) return;
    isRunning_ = false;
  }
  deviceID_ = deviceID;
  isRunning_ = true;
  const std::uint64_t generation = ++generation_;
  // One teardown, then one configuration and start, in this order on the queue.
  queue_.async([this, deviceID = std::move(deviceID), generation] {
    teardown();
    open(deviceID, generation);
  });
}

void CameraPreview::stop() {
  if (!isRunning_) return;
  isRunning_ = false;
  ++generation_;
  queue_.async([this] { teardown(); });
}

void CameraPreview::teardown() {
  if (camera_) camera_->stop();
  camera_.reset();
  std::lock_guard lock(mutex_);
  streaming_.reset();
}

void CameraPreview::open(std::optional<std::string> deviceID, std::uint64_t generation) {
  // A later start or stop is queued behind this one: it decides.
  if (generation != generation_) return;
  const auto fail = [this, generation] {
    main_.async([this, alive = std::weak_ptr<int>(alive_), generation] {
      if (alive.lock() && generation == generation_) isRunning_ = false;
    });
  };
  if (!devices_) return fail();
  const auto cameras = devices_->cameras();
  if (cameras.empty()) return fail();
  std::string chosen = cameras.front().uniqueID;
  if (deviceID &&
      std::ranges::any_of(cameras, [&](const CameraDeviceInfo& c) { return c.uniqueID == *deviceID; }))
    chosen = *deviceID;
  auto camera = devices_->open(chosen);
  if (!camera) return fail();
  CameraFraming::useWidestView(**camera);
  // A camera that ends on its own (unplugged) is let go; the bubble stays dark until the next start.
  auto started = (*camera)->start(
      kPreviewRequest, [this, generation](const CameraFrame& frame) { frameArrived(frame, generation); },
      [this, generation](const CameraError&) {
        queue_.async([this, generation] {
          if (generation == generation_) teardown();
        });
      });
  if (!started) return fail();
  camera_ = std::move(*camera);
  std::lock_guard lock(mutex_);
  streaming_ = chosen;
}

void CameraPreview::frameArrived(const CameraFrame& frame, std::uint64_t generation) {
  // On the camera's thread: a frame that comes while the last is still being converted is dropped.
  if (!frame.image || converting_.exchange(true)) return;
  queue_.async([this, image = frame.image, generation] {
    if (generation == generation_) {
      auto picture = std::make_shared<const PixelBuffer>(
          CameraPicture::mirroredFill(*image, pictureWidth_, pictureHeight_));
      std::lock_guard lock(mutex_);
      picture_ = std::move(picture);
    }
    converting_ = false;
  });
}

void CameraPreview::setPictureSize(int width, int height) {
  pictureWidth_ = std::clamp(width, 1, 4096);
  pictureHeight_ = std::clamp(height, 1, 4096);
}

std::shared_ptr<const PixelBuffer> CameraPreview::picture() const {
  std::lock_guard lock(mutex_);
  return picture_;
}

std::optional<std::string> CameraPreview::streamingDeviceID() const {
  std::lock_guard lock(mutex_);
  return streaming_;
}

void CameraPreview::waitForQueue() {
  queue_.sync([] {});
}

}  // namespace vx
