#pragma once
// The choices that shape the next recording, kept between launches as one JSON object in the
// settings store. Reading is tolerant key by key: one bad value costs only its own field.

#include <optional>
#include <string>
#include <string_view>

#include "core/Project/CameraSetup.h"
#include "core/Project/DemoMode.h"
#include "core/Util/AspectLock.h"

namespace vx {

class SettingsStore;

struct RecordSettings {
  static constexpr std::string_view storageKey = "com.vexmara.recordSettings";

  // The ranges a capture is configured within. Stored values are kept as they were stored; a
  // configuration built from them is held to these.
  struct Range {
    int lowerBound;
    int upperBound;
    constexpr int clamped(int value) const {
      return value < lowerBound ? lowerBound : value > upperBound ? upperBound : value;
    }
  };
  static constexpr Range fpsRange{1, 120};
  static constexpr Range countdownRange{0, 10};
  static constexpr Range maxDimensionRange{64, 16384};

  DemoMode mode = DemoMode::desktopApp;
  int fps = 60;
  bool capturesMicrophone = true;
  bool capturesSystemAudio = true;
  bool capturesCamera = false;
  int countdown = 3;                              // seconds
  int maxDimension = 7680;                        // pixels
  std::optional<std::string> microphoneDeviceID;  // absent: the system's choice
  std::optional<std::string> cameraDeviceID;
  AspectLock aspectLock = AspectLock::free;
  std::optional<CameraSetup> cameraSetup;
  std::optional<double> cameraBubbleSide;  // the recorder's own bubble, in screen points
  std::optional<bool> cleansVoice;         // absent counts as true

  bool cleansVoiceOrDefault() const { return cleansVoice.value_or(true); }
  // The same settings with frame rate, countdown and largest dimension held to their ranges, as a
  // capture configuration takes them.
  RecordSettings clampedForCapture() const;

  // The stored settings, or the defaults where nothing readable is stored.
  static RecordSettings load(const SettingsStore& store);
  // Writes the settings under `storageKey`; a value JSON cannot hold leaves the stored one as it was.
  void save(SettingsStore& store) const;

  // One object, absent optionals left out, no white space.
  std::optional<std::string> toJSON() const;
  // Bytes that are no JSON object give the defaults; otherwise each of the thirteen keys is read on
  // its own and takes its default when missing, null, of the wrong type or naming no case.
  static RecordSettings fromJSON(std::string_view bytes);

  bool operator==(const RecordSettings&) const = default;
};

}  // namespace vx
