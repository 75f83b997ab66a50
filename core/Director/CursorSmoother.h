#pragma once
// Calms the recorded pointer path (a One-Euro filter run forwards and then backwards over a path
// padded by odd reflection, eased back to the raw path at both ends and at every click), and
// places the pointer at any time between samples.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/CursorSample.h"
#include "core/Util/CowVector.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct DemoProject;

struct CursorSmoother {
  // How far from a click Auto Polish and re-smoothing still pull the path to the raw position.
  static constexpr double standardClickPinWindow = 0.09;

  double amount = 0;          // 0…1
  double clickPinWindow = 0;  // seconds

  CursorSmoother() = default;
  // Clamps the amount to 0…1; the window is kept as given.
  CursorSmoother(double amount, double clickPinWindow);

  // The One-Euro parameters for the amount: 5 Hz and 0.01 at 0, 1.4 Hz and 0.35 at 1.
  double minCutoff() const;
  double beta() const;

  // The smoothed path, one sample per input sample with its time and kind. Fewer than three
  // samples, or an amount of 0, come back as they are.
  std::vector<CursorSample> smooth(std::span<const CursorSample> samples,
                                   std::span<const ClickEvent> clicks) const;

  // The pointer at `time`: a Catmull-Rom curve through the samples (straight lines for three or
  // fewer), held at the first and last sample outside them; none without samples. Called for
  // every rendered frame: one binary search, nothing allocated.
  static std::optional<UnitPoint2> position(std::span<const CursorSample> samples, double time);
  // The same for samples in time order (inTimeOrder), searching from the sample index `near` and
  // leaving there the one found, so that times close to each other in turn cost a few steps.
  static std::optional<UnitPoint2> position(std::span<const CursorSample> samples, double time,
                                            std::size_t& near);
  // Whether every sample has a time and none comes before the one ahead of it.
  static bool inTimeOrder(std::span<const CursorSample> samples);

  // `pad` mirrored samples before and after, each reflected through the end sample in time and
  // position, so that a filter has settled when it reaches the real samples.
  static std::vector<CursorSample> oddReflectionPadded(std::span<const CursorSample> samples,
                                                       std::ptrdiff_t pad);
  // The filter run from the first sample to the last, and from the last to the first.
  static std::vector<CursorSample> filterForward(std::span<const CursorSample> samples, double minCutoff,
                                                 double beta);
  static std::vector<CursorSample> filterBackward(std::span<const CursorSample> samples, double minCutoff,
                                                  double beta);

  bool operator==(const CursorSmoother&) const = default;

 private:
  // The curve between sample `lo` and the next, at `time` between theirs.
  static UnitPoint2 between(std::span<const CursorSample> samples, std::size_t lo, double time);
};

// Recomputes the project's pointer path from the recorded one with the cursor settings'
// smoothing, keeping the recorded path in `metadata.rawCursorSamples` so that smoothing never
// compounds. Nothing changes without samples.
void resmoothCursor(DemoProject& project);
// The pointer path that re-smoothing the recorded path `raw` at `smoothing` gives: `raw` itself
// below 0.001 (or for a smoothing that is not a number).
CowVector<CursorSample> resmoothedPath(const CowVector<CursorSample>& raw, std::span<const ClickEvent> clicks,
                                       double smoothing);

}  // namespace vx
