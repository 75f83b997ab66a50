#include "app/Preview/MixAudioSource.h"

#include <algorithm>
#include <cmath>

#include "render/Audio/AudioMixReader.h"

namespace vx {

namespace {

class MixBlockReader final : public AudioBlockReader {
 public:
  MixBlockReader(AudioMixer::Result mix, double start) : reader_(std::move(mix), std::nullopt, nullptr, start) {}

  std::vector<float> next(std::int64_t frames) override {
    if (failed_) return {};
    auto block = reader_.next(frames);
    if (!block) {
      // A piece that cannot be read ends the sound here; the preview plays on silently.
      failed_ = true;
      return {};
    }
    return std::move(block->samples);
  }

 private:
  AudioMixReader reader_;
  bool failed_ = false;
};

}  // namespace

MixAudioSource::MixAudioSource(AudioMixer::Result mix) : mix_(std::move(mix)) {}

int MixAudioSource::sampleRate() const { return AudioMixReader::sampleRate; }
int MixAudioSource::channels() const { return AudioMixReader::channels; }
double MixAudioSource::duration() const { return std::max(mix_.composition.duration(), 0.0); }

std::unique_ptr<AudioBlockReader> MixAudioSource::open(double start) {
  const double from = std::isfinite(start) ? std::clamp(start, 0.0, duration()) : 0.0;
  return std::make_unique<MixBlockReader>(mix_, from);
}

}  // namespace vx
