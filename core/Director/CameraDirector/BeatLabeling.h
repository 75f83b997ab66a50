#pragma once
// The way the camera direction asks an optional on-device language model what each beat is for.
// The voice subsystem implements it with a model; NoModelBeatLabeling stands in without one.

#include <expected>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/Director/CameraDirector/Beat.h"
#include "core/Director/CameraDirector/BeatLabel.h"

namespace vx {

enum class BeatLabelingError {
  cancelled,  // the camera direction was cancelled while waiting
  timedOut,   // the model gave no answer in time
  failed,     // the model answered with an error or with nothing usable
};

std::string_view message(BeatLabelingError error);

class BeatLabeling {
 public:
  virtual ~BeatLabeling() = default;
  // Labels for any subset of `beats` (as the segmenter gave them, in time order), in any order,
  // each carrying the labelled beat's `range.start` unchanged. `duration` is the timeline's.
  // Blocks until the answer is in; `stop` asks it to give up with `cancelled`.
  virtual std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat> beats,
                                                                          double duration,
                                                                          std::stop_token stop) = 0;
};

// The labeller when no on-device model is present: no labels, so the rules alone decide.
class NoModelBeatLabeling final : public BeatLabeling {
 public:
  std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat> beats,
                                                                  double duration,
                                                                  std::stop_token stop) override;
};

}  // namespace vx
