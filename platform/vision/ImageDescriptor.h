#pragma once
// A picture summed up for telling how different two pictures are, without a trained model: the
// layout of light and dark (a small grey thumbnail), the colours (a coarse colour histogram, scaled
// to unit length) and where the detail is (the share of edge pixels in each cell of a grid). The
// thumbnail and the grid keep absolute levels, so that the distance grows with how much of the
// picture changed: a new window or page moves it far, a pop-up or a typed word little. The same
// picture always gives the same descriptor.

#include <optional>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace vx::vision {

struct ImageDescriptor {
  // The three parts one after the other, each weighted; at most unit length.
  std::vector<float> values;

  // Pictures are described at no more than this many pixels on their longer side.
  static constexpr int kWorkingSide = 320;

  // Nothing for an invalid picture or when the vision library fails on it.
  static std::optional<ImageDescriptor> of(const PixelBuffer& picture);

  // The Euclidean distance to `other`, 0 (alike) to about 1.1; nothing when the two are not of one
  // kind.
  std::optional<double> distance(const ImageDescriptor& other) const;

  bool operator==(const ImageDescriptor&) const = default;
};

}  // namespace vx::vision
