#pragma once
// A movie file fed by one device (a microphone or a camera): the device starts, the file is made
// for what it delivers, samples are written on the file's time line (paused spans cut out), and the
// recorder is told when the first sample was taken and when the file has ended.

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "capture/CaptureError.h"
#include "capture/MediaRecorder.h"
#include "platform/media/MovieWriter.h"

namespace vx {

struct MediaRecorderLink;

class MediaMovieOutput {
 public:
  virtual ~MediaMovieOutput();
  MediaMovieOutput(const MediaMovieOutput&) = delete;
  MediaMovieOutput& operator=(const MediaMovieOutput&) = delete;

  MediaRecorder::Medium medium() const { return medium_; }

  // Starts the device and opens `url` for what it delivers; a stale file there is removed first.
  std::expected<void, CaptureError> startRecording(const std::filesystem::path& url,
                                                   std::shared_ptr<MediaRecorderLink> delegate);
  void pauseRecording();
  void resumeRecording();
  // Stops the device and closes the file in the background; the recorder hears of the end.
  void stopRecording();

 protected:
  MediaMovieOutput(MediaRecorder::Medium medium, MovieWriterFactory makeWriter);

  // What the file's track encodes, when that is known before the device starts.
  virtual std::optional<std::variant<VideoSettings, AudioSettings>> settingsBeforehand() const = 0;
  // Starts the device; its samples go to appendVideo/appendAudio from its thread. Returns what the
  // file's track encodes (ignored when settingsBeforehand() gave it).
  virtual std::expected<std::variant<VideoSettings, AudioSettings>, CaptureError> startDevice() = 0;
  // Stops the device: no sample comes once this has returned. Never called from the device's thread.
  virtual void stopDevice() = 0;

  // A device that records from the moment it is asked (a microphone): its file begins at
  // `hostTime`, and sound that comes later than that is placed after silence. Called before the
  // device starts.
  void recordsFrom(double hostTime);
  void appendVideo(std::shared_ptr<const PixelBuffer> picture, double hostTime, double frameDuration);
  void appendAudio(std::span<const float> samples, int sampleRate, int channels, double hostTime);
  // The device ended on its own: the recorder hears of the loss at once, and the file ends with
  // `error` (kept when it holds what the device sent before).
  void deviceEnded(const std::string& error);

 private:
  // Under mutex_: the movie time of a sample taken at `hostTime`, or nothing while paused.
  std::optional<MediaTime> fileTime(double hostTime);
  void noteFirstSample(double hostTime);
  // Under mutex_: closes the file once; `error` ends it as failed.
  void finishLocked(const std::optional<std::string>& error);
  // Under mutex_: drops the file and removes it from the folder.
  void discardLocked();
  // Under mutex_: a writer that stopped taking samples because it failed is told to the recorder,
  // once (a full disk, or the device lost to a failed file).
  void checkWriterLocked();

  const MediaRecorder::Medium medium_;
  const MovieWriterFactory makeWriter_;
  std::shared_ptr<MediaRecorderLink> delegate_;
  std::filesystem::path url_;

  std::mutex mutex_;
  std::unique_ptr<MovieWriter> writer_;
  bool finished_ = false;
  bool faultTold_ = false;
  bool paused_ = false;
  std::optional<double> pauseStartedAt_;
  double pausedTotal_ = 0;
  std::optional<double> firstHostTime_;
  // Where the file begins when the device records from its start (recordsFrom).
  std::optional<double> recordsFrom_;
  bool soundWritten_ = false;
  // Movie seconds at which the last sample written ends.
  double end_ = 0;
};

}  // namespace vx
