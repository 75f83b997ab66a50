#pragma once
// Records the camera and the microphone of a take into their own files in the recording's working
// folder, beside the screen segments, and reports the host-clock time of each file's first sample
// so that they can be lined up with the screen.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureEngineParts.h"
#include "capture/CaptureError.h"
#include "capture/RecordingFault.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/VoiceProcessor.h"
#include "platform/camera/Camera.h"
#include "platform/media/MovieWriter.h"

namespace vx {

class MediaMovieOutput;
class VoiceMicRecorder;
struct MediaRecorderLink;

class MediaRecorder final : public MediaRecorderPart {
 public:
  // What a movie output records.
  enum class Medium { microphone, camera };

  // The machine's devices and encoders the recorder works through; tests put fakes in.
  struct Platform {
    std::shared_ptr<const AudioDevices> microphones;
    std::function<std::unique_ptr<AudioCapture>()> makeAudioCapture;
    std::function<std::expected<std::unique_ptr<VoiceProcessor>, AudioError>(int sampleRate)>
        makeVoiceProcessor;
    std::shared_ptr<const CameraDevices> cameras;
    MovieWriterFactory makeWriter;
    // How long stop() waits for the files to close before it counts their devices as lost.
    std::chrono::nanoseconds stopTimeout = std::chrono::seconds(10);
  };
  // The sound server, WebRTC's voice processing, the V4L2 cameras and the FFmpeg writer.
  static Platform systemPlatform();

  explicit MediaRecorder(std::filesystem::path directory, Platform platform = systemPlatform());
  // Stops what still runs, without waiting for its files.
  ~MediaRecorder() override;
  MediaRecorder(const MediaRecorder&) = delete;
  MediaRecorder& operator=(const MediaRecorder&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Blocks until the requested devices record. A missing device skips its medium without an error;
  // a voice path that cannot start falls back to the plain microphone movie.
  std::expected<void, CaptureError> start(bool microphone, bool camera,
                                          const std::optional<std::string>& cameraDeviceID,
                                          const std::optional<std::string>& microphoneDeviceID,
                                          bool cleansVoice) override;
  void pause() override;
  void resume() override;
  void setFaultHandler(std::function<void(RecordingFault::Kind)> handler) override;
  // Blocks until the files are closed, at most the platform's stop timeout; never fails. A file that
  // ended with an error, or did not close in time, is left out.
  Output stop() override;
  Output soFar() const override;

  // The cameras and microphones (sound-server sources that are not monitors) of the machine.
  static std::vector<CameraDeviceInfo> availableCameras(const Platform& platform = systemPlatform());
  static std::vector<AudioSourceInfo> availableMicrophones(const Platform& platform = systemPlatform());

  // The recording-delegate callbacks of the movie outputs, from their threads: the host time of
  // the first sample in the file, and the file's end (with the error that ended it, if one did).
  void didStartRecording(Medium medium, double hostTime);
  void didFinishRecording(Medium medium, const std::optional<std::string>& error);
  // A device went away while recording, or its file stopped growing (`diskFault`: for want of room,
  // or on a disk turned read-only).
  void didLoseDevice(Medium medium, std::optional<RecordingFault::Kind> diskFault);

 private:
  std::expected<void, CaptureError> startMicrophone(const std::optional<std::string>& deviceID,
                                                    bool cleansVoice,
                                                    const std::optional<std::string>& defaultInput);
  std::expected<void, CaptureError> startCamera(const std::optional<std::string>& deviceID);
  // Starts `output` into `url` and counts it among the files stop() waits for.
  std::expected<void, CaptureError> startOutput(std::unique_ptr<MediaMovieOutput> output,
                                                const std::filesystem::path& url);
  Output outputLocked() const;
  void finishedLocked(Medium medium, bool failed);

  const std::filesystem::path directory_;
  const Platform platform_;
  // How the outputs reach this recorder; cut when it goes, so that a late callback finds nothing.
  std::shared_ptr<MediaRecorderLink> link_;

  std::unique_ptr<MediaMovieOutput> audioOutput_;
  std::unique_ptr<MediaMovieOutput> videoOutput_;
  std::unique_ptr<VoiceMicRecorder> voice_;

  // Guards the fields below, in the outputs' callbacks and in stop().
  mutable std::mutex lock_;
  std::optional<std::filesystem::path> microphoneURL_;
  std::optional<std::filesystem::path> cameraURL_;
  std::optional<double> micStart_;
  std::optional<double> cameraStart_;
  bool microphoneFinished_ = false;
  bool cameraFinished_ = false;
  int finishedCount_ = 0;
  int expectedCount_ = 0;
  // The pending stop(): set while it waits, taken (once) by the last finish or by stop() itself
  // when the wait timed out.
  std::function<void(Output)> continuation_;
  std::function<void(RecordingFault::Kind)> onFault_;
};

}  // namespace vx
