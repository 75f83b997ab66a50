#pragma once
// The capture engine's environment made of the machine's own parts: the X desktop and its grabber,
// the kernel's memory pressure, the sound server and the cameras.

#include <optional>
#include <string>

#include "capture/CaptureEngine.h"
#include "capture/MediaRecorder.h"

namespace vx {

class Desktop;
class MainQueue;
class MemoryPressureSource;
class ScreenGrabber;

// Everything passed by reference outlives the engine. System audio comes from `soundServer`
// (absent: libpulse's default). Every part is timed by the host clock.
CaptureEngineEnvironment systemCaptureEnvironment(
    Desktop& desktop, MainQueue& mainQueue, ScreenGrabber& grabber, MemoryPressureSource& memoryPressure,
    MediaRecorder::Platform media = MediaRecorder::systemPlatform(),
    std::optional<std::string> soundServer = std::nullopt);

}  // namespace vx
