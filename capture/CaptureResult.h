#pragma once
// What a finished recording hands to the application model: its files, its metadata and its size.

#include <filesystem>
#include <optional>
#include <utility>

#include "core/Metadata/RecordingMetadata.h"
#include "core/Util/Size2.h"

namespace vx {

struct CaptureResult {
  // "recording.mov", the joined screen movie in the recording folder.
  std::filesystem::path videoURL;
  std::optional<std::filesystem::path> microphoneURL;
  std::optional<std::filesystem::path> cameraURL;
  // Events, sizes and the final capture health.
  RecordingMetadata metadata;
  // Start of the microphone (or camera) recording minus the first screen sample, host clock
  // seconds; set after the result is built.
  std::optional<double> microphoneOffset;
  std::optional<double> cameraOffset;
  // Pixel size of the recorded frames.
  Size2 captureSize;
  // Recorded seconds without the pauses.
  double duration = 0;
  int fps = 0;

  CaptureResult() = default;
  // Every field but the offsets, which are set afterwards.
  CaptureResult(std::filesystem::path videoURL, std::optional<std::filesystem::path> microphoneURL,
                std::optional<std::filesystem::path> cameraURL, RecordingMetadata metadata, Size2 captureSize,
                double duration, int fps)
      : videoURL(std::move(videoURL)),
        microphoneURL(std::move(microphoneURL)),
        cameraURL(std::move(cameraURL)),
        metadata(std::move(metadata)),
        captureSize(captureSize),
        duration(duration),
        fps(fps) {}

  bool operator==(const CaptureResult&) const = default;
};

}  // namespace vx
