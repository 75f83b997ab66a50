#pragma once
// The plain microphone: a sound-server source recorded into an audio-only movie.

#include <memory>

#include "capture/MediaMovieOutput.h"
#include "platform/audio/AudioCapture.h"

namespace vx {

class MicrophoneMovieOutput final : public MediaMovieOutput {
 public:
  MicrophoneMovieOutput(std::unique_ptr<AudioCapture> capture, AudioSourceChoice source,
                        MovieWriterFactory makeWriter);
  ~MicrophoneMovieOutput() override;

 private:
  std::optional<std::variant<VideoSettings, AudioSettings>> settingsBeforehand() const override;
  std::expected<std::variant<VideoSettings, AudioSettings>, CaptureError> startDevice() override;
  void stopDevice() override;

  std::unique_ptr<AudioCapture> capture_;
  const AudioSourceChoice source_;
};

}  // namespace vx
