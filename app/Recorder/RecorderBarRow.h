#pragma once
// The pieces the recorder bar's row is made of for a state, and where each sits. A piece comes and
// goes as a whole: the idle row, a strip, or one group of the recording row (its time, the agent
// line, "Paused", the divider, the three items or the delete question).

#include <span>
#include <vector>

#include "app/Recorder/RecorderBarState.h"

namespace vx {

enum class BarPart {
  idleRow,
  countdownStrip,
  status,
  micLevel,
  startedBy,
  fault,
  paused,
  divider,
  recordingItems,
  deleteQuestion,
  finishingStrip,
};

struct BarPartWidth {
  BarPart part;
  double width = 0;
};

struct PlacedBarPart {
  BarPart part;
  // The left edge, from the row's horizontal centre.
  double x = 0;
  double width = 0;
  bool operator==(const PlacedBarPart&) const = default;
};

struct BarRow {
  std::vector<PlacedBarPart> parts;
  // The bar's content width, its inner inset included.
  double width = 0;
  bool operator==(const BarRow&) const = default;
};

namespace RecorderBarRows {

// Inside the bar's background, on the left and right.
inline constexpr double kInsetX = 8;

// The parts `state` shows, left to right.
std::vector<BarPart> parts(const RecorderBarState& state);

// The space between `part` and the part before it: the recording row's status group keeps 8 pt
// between its texts and 10 pt inside its right edge, and its groups stand 4 pt apart.
double gapBefore(BarPart part);

// The parts, of the widths given, side by side with their gaps and centred; a width that is no
// number or below 0 counts as 0.
BarRow arrange(std::span<const BarPartWidth> parts);

}  // namespace RecorderBarRows
}  // namespace vx
