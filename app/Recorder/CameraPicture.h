#pragma once
// The camera bubble's picture from a camera frame: mirrored left to right like a mirror, and
// filling the bubble's size (the longer side cropped, centred, never letterboxed), each output
// pixel the average of the camera pixels it covers.

#include "platform/media/PixelBuffer.h"

namespace vx::CameraPicture {

// BGRA in, BGRA out; an invalid source or a side below 1 gives an empty buffer.
PixelBuffer mirroredFill(const PixelBuffer& source, int width, int height);

}  // namespace vx::CameraPicture
