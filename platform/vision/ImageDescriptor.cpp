#include "platform/vision/ImageDescriptor.h"

#include <cmath>

namespace vx::vision {

std::optional<double> ImageDescriptor::distance(const ImageDescriptor& other) const {
  if (values.size() != other.values.size() || values.empty()) return std::nullopt;
  double sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double d = static_cast<double>(values[i]) - other.values[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

}  // namespace vx::vision
