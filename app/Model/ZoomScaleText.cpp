#include "app/Model/ZoomScaleText.h"

#include <fmt/format.h>

namespace vx::ZoomScaleText {

std::string of(double scale) {
  std::string digits = fmt::format("{:.2f}", scale);
  if (digits.ends_with('0') && digits.size() >= 4 && digits[digits.size() - 3] == '.') digits.pop_back();
  return digits + "×";
}

}  // namespace vx::ZoomScaleText
