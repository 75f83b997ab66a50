#pragma once
// The voice-processed microphone: the default input, cleaned 10 ms at a time, written as
// one-channel AAC into "microphone.m4a". Paused audio is left out of the file.

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "capture/CaptureError.h"
#include "capture/RecordingFault.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/VoiceProcessor.h"
#include "platform/media/MovieWriter.h"

namespace vx {

class VoiceMicRecorder {
 public:
  using VoiceProcessorFactory =
      std::function<std::expected<std::unique_ptr<VoiceProcessor>, AudioError>(int sampleRate)>;

  // The rate the voice is processed and written at.
  static constexpr int kSampleRate = 48'000;
  static constexpr std::int64_t kBitRate = 128'000;

  VoiceMicRecorder(std::filesystem::path url, std::unique_ptr<AudioCapture> capture,
                   VoiceProcessorFactory makeProcessor, MovieWriterFactory makeWriter,
                   std::chrono::nanoseconds closeTimeout);
  ~VoiceMicRecorder();
  VoiceMicRecorder(const VoiceMicRecorder&) = delete;
  VoiceMicRecorder& operator=(const VoiceMicRecorder&) = delete;

  const std::filesystem::path& url() const { return url_; }

  // Set before start(): told once, from the stream's thread, when the microphone's stream ends on
  // its own (false) or the file stops taking sound (true when for want of room). What was written
  // before stays in the file.
  std::function<void(std::optional<RecordingFault::Kind> diskFault)> onFault;
  // Set before start(): told once, from the stream's thread, the host-clock seconds of the first
  // sample the file took.
  std::function<void(double hostTime)> onFirstSample;

  std::expected<void, CaptureError> start();
  // Whether the file holds any audio and closed in time.
  bool stop();
  void setPaused(bool paused);
  // Host-clock seconds of the first sample in the file; nothing before one was written.
  std::optional<double> firstSampleHostTime() const;

 private:
  // On the stream's thread.
  void write(const AudioChunk& chunk);
  // Under lock_: drops the file and removes it from the folder.
  void discardLocked();
  void tellFault(std::optional<RecordingFault::Kind> diskFault);

  const std::filesystem::path url_;
  const std::unique_ptr<AudioCapture> capture_;
  const VoiceProcessorFactory makeProcessor_;
  const MovieWriterFactory makeWriter_;
  const std::chrono::nanoseconds closeTimeout_;

  // Guards everything below, in write() and in pause, resume and stop, so that the file is never
  // closed during a write.
  mutable std::mutex lock_;
  std::unique_ptr<MovieWriter> file_;
  std::unique_ptr<VoiceProcessor> processor_;
  bool paused_ = false;
  std::optional<double> firstSampleHostTime_;
  // Samples waiting for a whole frame.
  std::vector<float> pending_;
  // Where the file's sound ends, in frames: each buffer goes in at its own time since the first
  // sample, paused spans left out.
  std::int64_t framesWritten_ = 0;
  // Host-clock seconds at which the microphone was asked to record: where the file begins.
  std::optional<double> recordsFrom_;
  std::optional<double> pausedAt_;
  double pausedTotal_ = 0;
  std::atomic<bool> faultTold_{false};
};

}  // namespace vx
