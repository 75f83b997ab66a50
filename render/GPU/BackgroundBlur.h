#pragma once
// The Gaussian blur of an image background, done once on the CPU: three box passes on each axis
// (within a few per cent of a true Gaussian), edges extended so the border does not darken.

#include "platform/media/PixelBuffer.h"

namespace vx::BackgroundBlur {

// `radius` is the Gaussian's standard deviation in pixels; 0.5 or less leaves the picture as it is.
void apply(PixelBuffer& picture, double radius);

}  // namespace vx::BackgroundBlur
