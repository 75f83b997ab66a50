#pragma once
// Playing a finished piece of sound through the sound server, on a thread of its own, stoppable at
// once.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioError.h"

namespace vx {

// Interleaved 32-bit float samples in -1…1.
struct PlaybackAudio {
  int sampleRate = 48'000;
  int channels = 2;
  std::vector<float> samples;
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // Stops what is playing, then starts `audio`; returns once the server has taken the stream.
  virtual std::expected<void, AudioError> play(std::shared_ptr<const PlaybackAudio> audio) = 0;
  // Silences the sound at once; safe when nothing plays.
  virtual void stop() = 0;
  // True from play() until the sound has ended or been stopped.
  virtual bool isPlaying() const = 0;
};

// Through libpulse to the server's default output. `server` absent: libpulse's default.
std::unique_ptr<AudioPlayer> makePulseAudioPlayer(std::optional<std::string> server = std::nullopt);

}  // namespace vx
