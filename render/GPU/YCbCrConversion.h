#pragma once
// The arithmetic that turns a decoder's Y'CbCr into R'G'B' where the composite samples the screen
// picture: three rows of weights and an offset for components stored as unorm bytes (0…1), for the
// movie's matrix and range. A plain function of the tags, and its CPU reference on one pixel.

#include <array>
#include <cstdint>

#include "platform/media/DecodedPlanes.h"

namespace vx::YCbCrConversion {

// Rows for red, green and blue: (weight of Y', of Cb, of Cr, offset), all on the 0…1 scale.
using Rows = std::array<std::array<float, 4>, 3>;
Rows rows(DecodedPlanes::Matrix matrix, bool fullRange);

// One pixel as the GPU converts it: red, green, blue bytes, each clamped and rounded.
std::array<std::uint8_t, 3> reference(DecodedPlanes::Matrix matrix, bool fullRange, std::uint8_t y,
                                      std::uint8_t cb, std::uint8_t cr);

}  // namespace vx::YCbCrConversion
