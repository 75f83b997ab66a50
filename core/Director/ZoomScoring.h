#pragma once
// The zoom builder's score of a click group, with the typing times looked up once per run rather
// than once per group.

#include <span>
#include <vector>

#include "core/Director/SmartDirector.h"
#include "core/Metadata/KeystrokeEvent.h"

namespace vx::ZoomScoring {

// The times of the keystrokes that are typing (not shortcuts), ascending.
class TypingTimes {
 public:
  explicit TypingTimes(std::span<const KeystrokeEvent> keystrokes);
  // Whether some typing lies within from…to, both ends included.
  bool anyWithin(double from, double to) const;

 private:
  std::vector<double> times_;
};

double importance(const SmartDirector::ZoomCandidate& candidate, const TypingTimes& typing);

}  // namespace vx::ZoomScoring
