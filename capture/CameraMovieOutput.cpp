#include "capture/CameraMovieOutput.h"

#include <algorithm>
#include <cmath>

#include "capture/CameraFraming.h"

namespace vx {

namespace {
// Bits per pixel and frame: about 6 Mbit/s for 720p at 30 frames, plenty for a face on a camera.
constexpr double kBitsPerPixelFrame = 0.2;
// A key frame every second, so that the editor seeks quickly and each of the file's one-second
// fragments begins with one.
constexpr int kKeyFrameSeconds = 1;
}  // namespace

CameraMovieOutput::CameraMovieOutput(std::unique_ptr<Camera> camera, MovieWriterFactory makeWriter,
                                     CameraRequest request)
    : MediaMovieOutput(MediaRecorder::Medium::camera, std::move(makeWriter)),
      camera_(std::move(camera)),
      request_(request),
      frameDuration_(1.0 / std::max(request.framesPerSecond, 1)) {}

CameraMovieOutput::~CameraMovieOutput() { stopDevice(); }

VideoSettings CameraMovieOutput::videoSettings(const CameraFormat& format) {
  const double fps = format.framesPerSecond > 0 ? format.framesPerSecond : 30;
  VideoSettings settings;
  settings.codec = VideoCodec::h264;
  // The encoder wants even sides.
  settings.width = format.width & ~1;
  settings.height = format.height & ~1;
  settings.compression.averageBitRate =
      std::max<std::int64_t>(500'000, std::llround(kBitsPerPixelFrame * format.width * format.height * fps));
  settings.compression.maxKeyFrameInterval = std::max<std::int64_t>(1, std::llround(fps * kKeyFrameSeconds));
  settings.compression.profileLevel = VideoProfile::h264High;
  settings.expectedFrameRate = std::llround(fps);
  return settings;
}

std::optional<std::variant<VideoSettings, AudioSettings>> CameraMovieOutput::settingsBeforehand() const {
  return std::nullopt;
}

std::expected<std::variant<VideoSettings, AudioSettings>, CaptureError> CameraMovieOutput::startDevice() {
  CameraFraming::useWidestView(*camera_);
  auto format = camera_->start(
      request_,
      [this](const CameraFrame& frame) { appendVideo(frame.image, frame.hostTime, frameDuration_); },
      [this](const CameraError& error) { deviceEnded(error.message()); });
  if (!format) return std::unexpected(CaptureError::writerFailed(format.error().message()));
  if (format->framesPerSecond > 0) frameDuration_ = 1 / format->framesPerSecond;
  if (format->width < 2 || format->height < 2) {
    camera_->stop();
    return std::unexpected(CaptureError::writerFailed("camera input"));
  }
  return videoSettings(*format);
}

void CameraMovieOutput::stopDevice() { camera_->stop(); }

}  // namespace vx
