#include "capture/MicrophoneMovieOutput.h"

#include "platform/dispatch/Clock.h"

namespace vx {

namespace {
// One channel at the rate of the movies' sound: a microphone carries one voice.
constexpr AudioStreamFormat kFormat{48'000, 1};
constexpr std::int64_t kBitRate = 128'000;
}  // namespace

MicrophoneMovieOutput::MicrophoneMovieOutput(std::unique_ptr<AudioCapture> capture, AudioSourceChoice source,
                                             MovieWriterFactory makeWriter)
    : MediaMovieOutput(MediaRecorder::Medium::microphone, std::move(makeWriter)),
      capture_(std::move(capture)),
      source_(std::move(source)) {}

MicrophoneMovieOutput::~MicrophoneMovieOutput() { stopDevice(); }

std::optional<std::variant<VideoSettings, AudioSettings>> MicrophoneMovieOutput::settingsBeforehand() const {
  return AudioSettings{kFormat.sampleRate, kFormat.channels, kBitRate};
}

std::expected<std::variant<VideoSettings, AudioSettings>, CaptureError> MicrophoneMovieOutput::startDevice() {
  // The microphone records from the moment it is asked, before the picture's first frame, whatever
  // its source takes to hand over its first sound.
  recordsFrom(hostClock().seconds());
  auto started = capture_->start(
      source_, kFormat,
      [this](const AudioChunk& chunk) {
        appendAudio(chunk.samples, chunk.format.sampleRate, chunk.format.channels, chunk.hostTime);
      },
      [this](const AudioError& error) { deviceEnded(error.message()); });
  if (!started) return std::unexpected(CaptureError::writerFailed("mic input"));
  return AudioSettings{kFormat.sampleRate, kFormat.channels, kBitRate};
}

void MicrophoneMovieOutput::stopDevice() { capture_->stop(); }

}  // namespace vx
