#pragma once
// What went wrong while one recording was captured, and the check, warning and summary the user
// sees for it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx {

struct CaptureHealth {
  // A loss rate at or above this counts as a problem.
  static constexpr double lossThreshold = 0.005;

  std::int64_t framesWritten = 0;
  // Screen frames lost before they reached the writer.
  std::int64_t droppedFrames = 0;
  std::int64_t writerRejectedFrames = 0;
  // Frames filled in by repeating the last picture while the screen stood still.
  std::int64_t repeatedFrames = 0;
  std::int64_t interruptions = 0;
  // Recording time of each interruption, in order.
  std::vector<double> interruptedAt;
  std::int64_t memoryPressureEvents = 0;
  // The capture stream ended before the recording was stopped.
  bool captureLost = false;
  // Absent when no event recording ran.
  std::optional<bool> keyboardCaptured;
  // True when the device was on but produced no recording; absent when it was not recorded.
  std::optional<bool> microphoneLost;
  std::optional<bool> cameraLost;
  // Recorded seconds at which a device that did record stopped part-way through; absent when it
  // recorded to the end, or nothing at all.
  std::optional<double> microphoneLostAt;
  std::optional<double> cameraLostAt;
  // Recorded seconds at which the system audio's stream ended part-way through (the sound server
  // went away); absent when it recorded to the end or was not recorded.
  std::optional<double> systemAudioLostAt;

  // The all-zero value, with which every recording starts.
  CaptureHealth() = default;
  // The counts and flags in field order; the microphone and camera flags start absent.
  explicit CaptureHealth(std::int64_t framesWritten, std::int64_t droppedFrames = 0,
                         std::int64_t writerRejectedFrames = 0, std::int64_t repeatedFrames = 0,
                         std::int64_t interruptions = 0, std::vector<double> interruptedAt = {},
                         std::int64_t memoryPressureEvents = 0, bool captureLost = false,
                         std::optional<bool> keyboardCaptured = std::nullopt);

  // Lost frames (dropped and refused) over all frames; 0 when there are none at all.
  double lossRate() const;
  bool isClean() const;
  // Absent when there is nothing to warn about.
  std::optional<std::string> warning() const;
  // Never empty.
  std::string summary() const;

  static CaptureHealth decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CaptureHealth&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CaptureHealth> {
  std::size_t operator()(const vx::CaptureHealth& health) const noexcept;
};
