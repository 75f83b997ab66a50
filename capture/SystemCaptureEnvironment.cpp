#include "capture/SystemCaptureEnvironment.h"

#include <utility>

#include "capture/ScreenStream.h"
#include "platform/audio/AudioCapture.h"
#include "platform/media/MediaLoading.h"

namespace vx {

CaptureEngineEnvironment systemCaptureEnvironment(Desktop& desktop, MainQueue& mainQueue,
                                                  ScreenGrabber& grabber,
                                                  MemoryPressureSource& memoryPressure,
                                                  MediaRecorder::Platform media,
                                                  std::optional<std::string> soundServer) {
  CaptureEngineEnvironment environment;
  environment.desktop = &desktop;
  environment.mainQueue = &mainQueue;
  environment.clock = &hostClock();
  environment.makeScreenStream = [&desktop, &grabber, &memoryPressure, soundServer](
                                     ScreenStreamHost& host, const CaptureConfiguration& configuration) {
    ScreenStream::Environment stream;
    stream.grabber = &grabber;
    stream.clock = &hostClock();
    stream.memoryPressure = &memoryPressure;
    stream.makeAudioCapture = [soundServer] { return makePulseAudioCapture(soundServer); };
    stream.desktop = &desktop;
    return std::make_unique<ScreenStream>(host, configuration.fps, std::move(stream));
  };
  environment.loadWriters = []() -> std::expected<void, std::string> {
    if (auto loaded = MediaLoading::load(); !loaded) return std::unexpected(loaded.error().message());
    return {};
  };
  environment.makeMediaRecorder = [media = std::move(media)](const std::filesystem::path& folder) {
    return std::make_unique<MediaRecorder>(folder, media);
  };
  return environment;
}

}  // namespace vx
