#pragma once
// The capture engine's camera and microphone half made of the real camera and microphone recorder.

#include <filesystem>
#include <memory>

#include "capture/CaptureEngineParts.h"
#include "capture/MediaRecorder.h"

namespace vx {

std::unique_ptr<MediaRecorderPart> makeEngineMediaRecorder(const std::filesystem::path& folder,
                                                           MediaRecorder::Platform platform);

}  // namespace vx
