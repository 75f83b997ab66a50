#pragma once
// Screen changes from a series of frame-to-frame picture distances: the outstanding peaks.

#include <span>
#include <vector>

namespace vx::SceneChangeDetector {

// `distances[i]` is how far the frame at `times[i]` lies from the frame before it (the first entry
// has no frame before it and is ignored). Gives the times of the peaks that clear a threshold set
// by the series' median and spread, in the order of `times`, at least `minGap` apart: within the
// gap a much stronger peak takes the place of the one before it.
std::vector<double> peaks(std::span<const double> times, std::span<const double> distances, double minGap);

// The middle value, the mean of the two middle values for an even count; 0 for none.
double median(std::span<const double> values);

}  // namespace vx::SceneChangeDetector
