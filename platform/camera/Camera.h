#pragma once
// A camera that delivers pictures on a thread of its own, stamped on the host clock, and the list
// of the machine's cameras.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/CameraError.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

struct CameraDeviceInfo {
  // Stable while the device stays plugged in (the V4L2 bus and card, or the test pattern's name).
  std::string uniqueID;
  // What people read ("Integrated Camera").
  std::string name;
  bool operator==(const CameraDeviceInfo&) const = default;
};

// What a camera is asked for; it picks its nearest offer.
struct CameraRequest {
  int width = 1280;
  int height = 720;
  int framesPerSecond = 30;
  bool operator==(const CameraRequest&) const = default;
};

// What a started camera delivers.
struct CameraFormat {
  int width = 0;
  int height = 0;
  double framesPerSecond = 0;
  bool operator==(const CameraFormat&) const = default;
};

struct CameraFrame {
  std::shared_ptr<const PixelBuffer> image;
  // Host-clock seconds (hostClock()) at which the picture was taken.
  double hostTime = 0;
};

class Camera {
 public:
  using FrameHandler = std::function<void(const CameraFrame&)>;
  // Runs once, on the camera's thread, when it stops on its own; not after stop().
  using EndHandler = std::function<void(const CameraError&)>;

  virtual ~Camera() = default;
  virtual const CameraDeviceInfo& device() const = 0;
  // Returns once the camera streams, or with the reason it cannot.
  virtual std::expected<CameraFormat, CameraError> start(const CameraRequest& request, FrameHandler onFrame,
                                                         EndHandler onEnd = {}) = 0;
  // Ends streaming; no handler runs once this has returned. Safe to call more than once.
  virtual void stop() = 0;
  // Asks for the camera's whole field of view from the next start on (and at once while it
  // streams): zoomed out as far as it goes, panned and tilted to the middle, where the camera has
  // those controls. A camera without them is left as it is.
  virtual void useWidestView() {}
};

class CameraDevices {
 public:
  virtual ~CameraDevices() = default;
  // In the system's order; the first is the default camera.
  virtual std::vector<CameraDeviceInfo> cameras() const = 0;
  virtual std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& uniqueID) const = 0;
};

// The V4L2 cameras under `deviceFolder` (video* nodes that capture).
std::unique_ptr<CameraDevices> makeV4L2CameraDevices(std::string deviceFolder = "/dev");

}  // namespace vx
