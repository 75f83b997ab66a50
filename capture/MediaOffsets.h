#pragma once
// Where the microphone's and the camera's files begin against the picture, kept in the working
// folder ("media-offsets.json") while a recording runs, so that a recording recovered after a crash
// keeps its sound and camera in step with the picture as a stopped one does.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "capture/CaptureEngineParts.h"

namespace vx {

class JSONReader;
class JSONWriter;

struct MediaOffsets {
  static constexpr std::string_view kFileName = "media-offsets.json";
  // Beyond what a device's start can lag or lead the first frame; a value past it is not believed.
  static constexpr double kLargest = 60;

  // Seconds from the first frame to each file's first sample (negative: the file began earlier).
  std::optional<double> microphone;
  std::optional<double> camera;

  // From the take's first sample times and the first frame's host time; empty before a frame.
  static MediaOffsets between(const MediaRecorderPart::Output& take, std::optional<double> videoStartHostTime);

  static MediaOffsets decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  // The file's text; a text that does not read gives no offsets, and a value out of range is dropped.
  std::string toJSON() const;
  static MediaOffsets fromJSON(std::string_view text);

  bool empty() const { return !microphone && !camera; }
  bool operator==(const MediaOffsets&) const = default;
};

}  // namespace vx
