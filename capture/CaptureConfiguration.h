#pragma once
// The settings of one recording, as the recording flow hands them to the capture engine.

#include <optional>
#include <string>

#include "capture/CaptureTarget.h"
#include "core/Project/DemoMode.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"

namespace vx {

// Built with all sixteen fields in order; the defaults below are only the zero values.
struct CaptureConfiguration {
  CaptureTarget target;
  // The engine's frame interval is 1 / max(fps, 1) seconds.
  int fps = 0;
  // Upper bound, in pixels, of the longer side of the recorded picture; 0 or less: none, the
  // source's own size.
  int maxDimension = 0;
  bool capturesSystemAudio = false;
  bool capturesMicrophone = false;
  bool capturesCamera = false;
  // Absent: the system's default device.
  std::optional<std::string> cameraDeviceID;
  std::optional<std::string> microphoneDeviceID;
  bool cleansVoice = false;
  // When false no event recorder is made.
  bool recordsMetadata = false;
  bool showsCursorInCapture = false;
  bool excludesOwnApp = false;
  // Carried with the configuration; the engine does not act on these two.
  bool hidesDesktopIcons = false;
  bool enablesDoNotDisturb = false;
  // 0 or less: no countdown.
  int countdownSeconds = 0;
  // Written into the recording's in-progress marker.
  DemoMode mode = DemoMode::website;

  // The pixel size of the recorded frames for a source of `sourceSize` points at `scale` pixels per
  // point: scaled down to fit `maxDimension` (when above 0) on the longer side, each side rounded
  // and made even.
  // Sides that are not finite, or beyond any integer, are clamped instead of wrapping.
  Size2 captureSize(SizeF sourceSize, double scale) const;

  bool operator==(const CaptureConfiguration&) const = default;
};

}  // namespace vx
