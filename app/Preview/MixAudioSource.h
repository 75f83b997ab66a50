#pragma once
// The project's built mix as sound a seekable player renders as it plays: each open() starts a
// mix reader at the asked time, so that only the pieces playing from there are opened.

#include "platform/audio/SeekableAudioPlayer.h"
#include "render/Audio/AudioMixer.h"

namespace vx {

class MixAudioSource final : public AudioBlockSource {
 public:
  explicit MixAudioSource(AudioMixer::Result mix);

  int sampleRate() const override;
  int channels() const override;
  double duration() const override;
  std::unique_ptr<AudioBlockReader> open(double start) override;

 private:
  AudioMixer::Result mix_;
};

}  // namespace vx
