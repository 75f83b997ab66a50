#pragma once
// What one run of Auto Polish did, counted, with the lines the editor shows for it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx {

struct DirectorReport {
  // A count whose pass did not run stays 0.
  std::int64_t zoomsAdded = 0;
  // Every recorded click, whatever the switches.
  std::int64_t clicksDetected = 0;
  std::int64_t cursorSamplesSmoothed = 0;
  std::int64_t silencesFound = 0;
  double silenceSecondsRemovable = 0;
  std::int64_t overlaysAdded = 0;
  std::int64_t captionCues = 0;
  // Silence detection was asked for, but the recording holds no microphone levels to judge by.
  bool silenceSkippedWithoutMicrophone = false;

  // One line per count that is not 0, in a fixed order; "Applied polish defaults" when none is.
  std::vector<std::string> summaryLines() const;

  static DirectorReport decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const DirectorReport&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::DirectorReport> {
  std::size_t operator()(const vx::DirectorReport& report) const noexcept;
};
