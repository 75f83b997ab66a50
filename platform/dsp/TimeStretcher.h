#pragma once
// Plays audio faster or slower with its pitch kept, as a stream: blocks go in, stretched blocks
// come out, and the whole output is exactly input length ÷ speed frames (rounded to the nearest),
// with the stretcher's own delay already taken off.

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::dsp {

class TimeStretcher {
 public:
  // `speed` is input seconds per output second (2: twice as fast); `inputFrames` is how long the
  // whole input will be. Nothing when the stretcher cannot be made.
  static std::unique_ptr<TimeStretcher> make(int sampleRate, int channels, double speed,
                                             std::int64_t inputFrames);
  virtual ~TimeStretcher() = default;

  // Planar input; `final` on the last block (which may be empty).
  virtual void push(const std::vector<std::vector<float>>& planar, bool final) = 0;
  // Moves up to `frames` stretched frames into `planar` (its channels resized to what was given);
  // an empty result before `finished()` means more input is needed.
  virtual void pull(std::vector<std::vector<float>>& planar, std::int64_t frames) = 0;
  // All of the output has been pulled.
  virtual bool finished() const = 0;
};

}  // namespace vx::dsp
