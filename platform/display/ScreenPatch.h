#pragma once
// A part of the screen as one of our own windows drew it: its picture and where it lies. Once the
// desktop has taken a change of ours, a picture of the screen shows there what the window drew
// opaque.

#include <memory>

#include "platform/media/PixelBuffer.h"

namespace vx {

struct ScreenPatch {
  // The top left, in desktop pixels (in a stream's picture, that picture's pixels).
  int x = 0;
  int y = 0;
  // BGRA with straight alpha; the pixels drawn opaque (alpha 255) are the ones a picture shows.
  std::shared_ptr<const PixelBuffer> pixels{};

  bool operator==(const ScreenPatch&) const = default;
};

// How a picture of the screen stands to a patch laid over it.
enum class PatchLook {
  shown,
  notShown,
  // Too little of what the window drew stands apart from its own background within the picture
  // to tell (a plain patch, or one off the picture).
  unknown,
};

// Compares the patch's marks (the opaque pixels that stand apart from the patch's most common
// colour: text, icons, edges) with the picture at the same places; `picture` is BGRA.
PatchLook patchLook(const PixelBuffer& picture, const ScreenPatch& patch);

}  // namespace vx
