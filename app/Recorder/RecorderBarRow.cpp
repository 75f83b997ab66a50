#include "app/Recorder/RecorderBarRow.h"

#include <cmath>

namespace vx::RecorderBarRows {

std::vector<BarPart> parts(const RecorderBarState& state) {
  switch (state.layout) {
    case RecorderBarState::Layout::idle:
      return {BarPart::idleRow};
    case RecorderBarState::Layout::countdown:
      return {BarPart::countdownStrip};
    case RecorderBarState::Layout::finishing:
      return {BarPart::finishingStrip};
    case RecorderBarState::Layout::recording:
      break;
  }
  std::vector<BarPart> row{BarPart::status};
  if (state.showsMicLevel) row.push_back(BarPart::micLevel);
  if (state.startedByLine) row.push_back(BarPart::startedBy);
  if (state.faultLine) row.push_back(BarPart::fault);
  if (state.isPaused) row.push_back(BarPart::paused);
  row.push_back(BarPart::divider);
  row.push_back(state.confirmsDiscard ? BarPart::deleteQuestion : BarPart::recordingItems);
  return row;
}

double gapBefore(BarPart part) {
  constexpr double kStatusSpacing = 8;
  constexpr double kStatusInset = 10;
  constexpr double kGroupSpacing = 4;
  switch (part) {
    case BarPart::micLevel:
    case BarPart::startedBy:
    case BarPart::fault:
    case BarPart::paused:
      return kStatusSpacing;
    case BarPart::divider:
      return kStatusInset + kGroupSpacing;
    case BarPart::recordingItems:
    case BarPart::deleteQuestion:
      return kGroupSpacing;
    case BarPart::idleRow:
    case BarPart::countdownStrip:
    case BarPart::status:
    case BarPart::finishingStrip:
      return 0;
  }
  return 0;
}

BarRow arrange(std::span<const BarPartWidth> parts) {
  BarRow row;
  double x = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const double width = std::isfinite(parts[i].width) ? std::max(parts[i].width, 0.0) : 0.0;
    if (i > 0) x += gapBefore(parts[i].part);
    row.parts.push_back(PlacedBarPart{parts[i].part, x, width});
    x += width;
  }
  for (PlacedBarPart& placed : row.parts) placed.x -= x / 2;
  row.width = x + 2 * kInsetX;
  return row;
}

}  // namespace vx::RecorderBarRows
