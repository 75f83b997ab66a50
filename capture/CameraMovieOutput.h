#pragma once
// The camera: its pictures encoded with H.264 into a movie.

#include <atomic>
#include <memory>

#include "capture/MediaMovieOutput.h"
#include "platform/camera/Camera.h"

namespace vx {

class CameraMovieOutput final : public MediaMovieOutput {
 public:
  // What the camera is asked for: a high-quality picture, as a capture preset would give.
  static constexpr CameraRequest kRequest{1280, 720, 30};

  CameraMovieOutput(std::unique_ptr<Camera> camera, MovieWriterFactory makeWriter,
                    CameraRequest request = kRequest);
  ~CameraMovieOutput() override;

  // H.264 settings for a camera picture of `format`.
  static VideoSettings videoSettings(const CameraFormat& format);

 private:
  std::optional<std::variant<VideoSettings, AudioSettings>> settingsBeforehand() const override;
  std::expected<std::variant<VideoSettings, AudioSettings>, CaptureError> startDevice() override;
  void stopDevice() override;

  std::unique_ptr<Camera> camera_;
  const CameraRequest request_;
  // Until the camera has told its rate, frames last as at the asked one.
  std::atomic<double> frameDuration_;
};

}  // namespace vx
