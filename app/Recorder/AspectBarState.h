#pragma once
// The aspect bar's chips, its "Fill screen" choice, and the size readout's text.

#include <string>
#include <vector>

#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"

namespace vx {

struct AspectChip {
  AspectLock lock = AspectLock::free;
  std::string label{};
  // The digit key that chooses the same lock while picking an area.
  int number = 0;
  std::string tooltip{};
  bool selected = false;
  bool operator==(const AspectChip&) const = default;
};

namespace AspectBarRules {

std::vector<AspectChip> chips(AspectLock current);
// "Fill screen": the whole screen, or the largest rectangle of the lock's shape centred on it.
Selection fillScreen(const ScreenInfo& screen, AspectLock lock);

}  // namespace AspectBarRules

struct SizeReadoutText {
  // "1280 × 720": the area in device pixels once aligned to them.
  std::string size{};
  // The lock's label, none when free.
  std::optional<std::string> ratio{};
  bool operator==(const SizeReadoutText&) const = default;
};

namespace SizeReadoutRules {

SizeReadoutText text(const RectF& rect, AspectLock lock, double scale);

}  // namespace SizeReadoutRules

}  // namespace vx
