#pragma once
// Voice isolation for the enhancement chain. On this platform it is noise suppression: WebRTC's
// audio-processing noise suppressor (at its strongest level, with no gain control or high-pass of
// its own) run offline over a whole recording, faster than real time, with its delay trimmed so
// that the result lines up with the input and has exactly its length.
//
// It is offered only where it beats the chain's own spectral denoiser: `isAvailable` says so from
// a measurement on synthetic noisy speech (see the test), and the chain otherwise takes its
// spectral path.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AudioFileReader.h"

namespace vx {

class VoiceProcessor;

namespace VoiceIsolator {

// Frames per rendering chunk.
inline constexpr std::int64_t kChunkFrames = 4096;

struct Failure {
  enum class Kind { unavailable, renderFailed };
  Kind kind = Kind::unavailable;
  // "could not allocate" or "status " and the suppressor's code, for renderFailed.
  std::string detail;
  bool operator==(const Failure&) const = default;
};

// Whether the chain should prefer the suppressor: it measured better than the spectral denoiser.
bool isAvailable();
// Whether the suppressor runs at `sampleRate` at all (8, 16, 32 or 48 kHz).
bool supportsRate(int sampleRate);
// The suppressor's delay at `sampleRate`, in frames.
std::int64_t latencyFrames(int sampleRate);

// The isolated channels, the same length as `buffer`; `mix` is the wet share 0…1.
std::expected<PlanarAudio, Failure> isolate(const PlanarAudio& buffer, int sampleRate, double mix);

// The same as a stream of blocks, for recordings too long to hold.
class Stream {
 public:
  static std::expected<std::unique_ptr<Stream>, Failure> make(int sampleRate, int channels, double mix);
  ~Stream();
  // Appends the isolated frames that are ready to `out` (one vector per channel).
  std::expected<void, Failure> push(const PlanarAudio& block, PlanarAudio& out);
  // Renders the delay out; the total output then equals the total input.
  std::expected<void, Failure> finish(PlanarAudio& out);

 private:
  Stream(int sampleRate, int channels, double mix);
  std::expected<void, Failure> render(PlanarAudio& out);

  int channels_;
  float wet_;
  std::int64_t latency_;
  std::vector<std::unique_ptr<VoiceProcessor>> processors_;
  PlanarAudio input_;  // not yet processed, less than one 10 ms frame
  PlanarAudio dry_;    // input kept to blend with the delayed wet signal
  std::int64_t pushed_ = 0, emitted_ = 0, toSkip_ = 0;
};

}  // namespace VoiceIsolator
}  // namespace vx
