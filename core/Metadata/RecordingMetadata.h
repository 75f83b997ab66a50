#pragma once
// Everything a recording captured besides pictures and sound. Times are seconds of the recorded
// video from its first frame; positions are unit coordinates of the captured frame.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/Metadata/AppFocusSpan.h"
#include "core/Metadata/CaptureHealth.h"
#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/CursorSample.h"
#include "core/Metadata/KeystrokeEvent.h"
#include "core/Util/CowVector.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct RecordingMetadata {
  static constexpr Size2 defaultCaptureSize{1920, 1080};
  static constexpr double defaultScaleFactor = 2;

  double duration = 0;
  Size2 captureSize = defaultCaptureSize;
  // Pixels per point of the captured display.
  double scaleFactor = defaultScaleFactor;
  // The pointer's path in time order; after cursor smoothing, the smoothed path.
  CowVector<CursorSample> cursorSamples;
  // The path as recorded, kept by the first cursor smoothing.
  std::optional<CowVector<CursorSample>> rawCursorSamples;
  CowVector<ClickEvent> clicks;
  CowVector<KeystrokeEvent> keystrokes;
  std::vector<AppFocusSpan> appSpans;
  // Microphone RMS level per 0.1 s bucket: bucket i covers 0.1·i to 0.1·(i+1) s.
  CowVector<float> micLevels;
  CaptureHealth health;
  // The desktop drew the pointer into the recorded picture and told nothing of where it was (a
  // portal without cursor metadata): the recording has no pointer track, and the cursor samples
  // are empty for that reason rather than because the pointer stood off the screen. Written only
  // when true.
  bool cursorEmbedded = false;

  RecordingMetadata() = default;
  // The fields in order; what is left out takes its default (the event recorder starts from the
  // duration alone).
  explicit RecordingMetadata(double duration, Size2 captureSize = defaultCaptureSize,
                             double scaleFactor = defaultScaleFactor,
                             CowVector<CursorSample> cursorSamples = {},
                             std::optional<CowVector<CursorSample>> rawCursorSamples = std::nullopt,
                             CowVector<ClickEvent> clicks = {}, CowVector<KeystrokeEvent> keystrokes = {},
                             std::vector<AppFocusSpan> appSpans = {}, CowVector<float> micLevels = {},
                             CaptureHealth health = {});

  // The pointer position at `time`, interpolated between the samples around it and held at the
  // first and last; absent without samples. A binary search over samples sorted by time.
  std::optional<UnitPoint2> cursorPosition(double time) const;
  // The frontmost application's span at `time`; the later of overlapping spans wins.
  std::optional<AppFocusSpan> application(double time) const;
  // No pointer samples and no clicks.
  bool isEmpty() const { return cursorSamples.empty() && clicks.empty(); }

  static RecordingMetadata decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const RecordingMetadata&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RecordingMetadata> {
  std::size_t operator()(const vx::RecordingMetadata& metadata) const noexcept;
};
