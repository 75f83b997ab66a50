#pragma once
// The two halves of a recording that the capture engine drives but does not make itself: the screen
// stream with its sample path, and the camera and microphone recorder. Each recording gets fresh
// ones from the engine's environment.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureError.h"
#include "capture/CaptureFrame.h"
#include "capture/CaptureTarget.h"
#include "capture/RecordingFault.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"
#include "platform/display/ScreenPatch.h"

namespace vx {

class SegmentWriter;
class SerialQueue;

// What is captured, as the target resolves on the desktop at the start of a recording.
struct ScreenFilter {
  // Points, in the captured display's (or window's) own space.
  RectF sourceRect;
  // Pixels per point of the captured screen.
  double scaleFactor = 2;
  // The recorded area in global desktop points, handed to the event recorder.
  CaptureFrame captureFrame;

  bool operator==(const ScreenFilter&) const = default;
};

// How the stream of a resolved target is opened.
struct ScreenStreamSettings {
  // Pixels of the frames handed to the writer.
  Size2 captureSize;
  // The pointer drawn into the frames.
  bool showsCursor = false;
  // The system audio recorded beside the frames.
  bool capturesAudio = false;
  // Host clock: our own windows stood as they stand while recording from then on (the countdown
  // gone); the first frame shows the screen as it was since (GrabSettings::changedAt).
  std::optional<std::chrono::nanoseconds> screenSettledAt{};
  // What our own windows drew by then (GrabSettings::changedPatches).
  std::vector<ScreenPatch> screenSettledPatches{};

  bool operator==(const ScreenStreamSettings&) const = default;
};

// What the stream asks of and tells the engine. Called from the stream's own threads.
class ScreenStreamHost {
 public:
  virtual ~ScreenStreamHost() = default;
  // The serial queue that every sample, still frame and memory-pressure event runs on.
  virtual SerialQueue& sampleQueue() = 0;
  // Whether arriving samples are written now (true exactly while recording).
  virtual bool acceptsSamples() const = 0;
  // A frame could not be written; the recording goes on.
  virtual void sampleWriteFailed(const CaptureError& error) = 0;
  // The stream ended on its own, with this reason.
  virtual void streamStopped(const CaptureError& error) = 0;
  // The desktop ended the stream from its own controls (the person stopped sharing the screen
  // there): their Stop, so the recording is stopped as at ours and keeps what it recorded.
  virtual void stopRequested() {}
  // Something the recording needs went away while the picture goes on (the system audio), or the
  // frames can no longer be written (a full disk).
  virtual void faultOccurred(RecordingFault::Kind) {}
};

// The screen half of one recording: the stream, its sample path into the segment writer, still
// frames, and the memory-pressure watch. The engine calls these one at a time.
class ScreenStreamPart {
 public:
  // What the sample path counted for the recording's health.
  struct Counts {
    std::int64_t droppedFrames = 0;
    std::int64_t repeatedFrames = 0;
    std::int64_t memoryPressureEvents = 0;
    bool operator==(const Counts&) const = default;
  };

  virtual ~ScreenStreamPart() = default;

  virtual void startMemoryPressureWatch() = 0;
  virtual void stopMemoryPressureWatch() = 0;
  // Lets the desktop's dialog, where there is one (the portal's), choose what `target` records, before
  // the countdown; makeFilter() then takes that choice. Nothing to do without such a dialog.
  virtual std::expected<void, CaptureError> choose(const CaptureTarget& target) = 0;
  // Resolves the target now; `targetUnavailable` when it is gone.
  virtual std::expected<ScreenFilter, CaptureError> makeFilter(const CaptureTarget& target,
                                                               bool excludesOwnApp) = 0;
  // Opens the stream into `writer` and returns once it delivers.
  virtual std::expected<void, CaptureError> startStream(const ScreenStreamSettings& settings,
                                                        std::shared_ptr<SegmentWriter> writer) = 0;
  virtual void startStillFrameTimer() = 0;
  virtual void stopStillFrameTimer() = 0;
  // After a pause: the last frame counts as written now, so that the pause is not filled.
  virtual void resumeTiming() = 0;
  // Repeats the last frame up to now, one interval apart, when samples are still accepted.
  virtual void fillTail() = 0;
  // Waits for the stream to end; nothing when it has not started or has ended already.
  virtual void stopStream() = 0;
  virtual Counts counts() const = 0;
};

// The camera and the microphone of one recording, written into the recording folder.
class MediaRecorderPart {
 public:
  // The files of a take, with the host-clock seconds of each one's first sample.
  struct Output {
    std::optional<std::filesystem::path> microphoneURL;
    std::optional<std::filesystem::path> cameraURL;
    std::optional<double> microphoneStartHostTime;
    std::optional<double> cameraStartHostTime;
    bool operator==(const Output&) const = default;
  };

  virtual ~MediaRecorderPart() = default;
  virtual std::expected<void, CaptureError> start(bool microphone, bool camera,
                                                  const std::optional<std::string>& cameraDeviceID,
                                                  const std::optional<std::string>& microphoneDeviceID,
                                                  bool cleansVoice) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  // Never fails: a medium whose file did not come out is left out of the output.
  virtual Output stop() = 0;
  // The files of the take as they stand while it records, each first sample's time once it came.
  virtual Output soFar() const { return {}; }
  // Set before start(): told, from the devices' threads, when a device goes away or its file can no
  // longer grow. The recorder goes on with whatever still records.
  virtual void setFaultHandler(std::function<void(RecordingFault::Kind)>) {}
};

}  // namespace vx
