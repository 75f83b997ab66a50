#pragma once
// The live camera picture of the camera bubble, apart from what the capture engine records. The
// camera is chosen, opened, configured, started and stopped on the serial queue
// "com.vexmara.camera.preview", which also turns each frame into the bubble's picture; the main
// thread only records what was asked for. Used from the main thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

class MainQueue;

class CameraPreview {
 public:
  static constexpr const char* kQueueLabel = "com.vexmara.camera.preview";

  // `main` hears of a start that found no camera or could not open it.
  CameraPreview(std::shared_ptr<const CameraDevices> devices, MainQueue& main);
  ~CameraPreview();
  CameraPreview(const CameraPreview&) = delete;
  CameraPreview& operator=(const CameraPreview&) = delete;

  // Shows the camera with this id, or the default camera when none is given or it is not there.
  // Nothing when it already shows what is asked.
  void start(std::optional<std::string> deviceID);
  void stop();

  // The id the last start asked for; kept by stop().
  const std::optional<std::string>& deviceID() const { return deviceID_; }
  // From a start until stop(), a switch, or the queue's report that no camera could be opened.
  bool isRunning() const { return isRunning_; }

  // The size in pixels the picture is made at (the bubble's size on screen).
  void setPictureSize(int width, int height);
  // The newest picture, mirrored and filling the picture size; null before the first.
  std::shared_ptr<const PixelBuffer> picture() const;

  // The id of the camera really streaming, as the queue last left it; for tests and the bubble.
  std::optional<std::string> streamingDeviceID() const;
  // Waits until everything submitted so far has run on the queue.
  void waitForQueue();

 private:
  void teardown();
  void open(std::optional<std::string> deviceID, std::uint64_t generation);
  void frameArrived(const CameraFrame& frame, std::uint64_t generation);

  const std::shared_ptr<const CameraDevices> devices_;
  MainQueue& main_;
  // Reports to the main thread hold it weakly, so that none arrives after the preview has gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<std::string> deviceID_;
  bool isRunning_ = false;
  // Counts starts and stops, so that late work of an earlier one is dropped.
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> converting_{false};
  std::atomic<int> pictureWidth_{360};
  std::atomic<int> pictureHeight_{360};

  mutable std::mutex mutex_;
  std::shared_ptr<const PixelBuffer> picture_;
  std::optional<std::string> streaming_;

  // Queue side only.
  std::unique_ptr<Camera> camera_;
  // Last, so that it finishes its work before anything it uses goes.
  SerialQueue queue_{kQueueLabel};
};

}  // namespace vx
