#pragma once
// One picture of the screen as a grab delivers it: whether the screen changed, the pixels when it
// did, and when it was taken on the host clock.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/media/PixelBuffer.h"

namespace vx {

enum class FrameStatus {
  // The target changed since the previous grab; `image` holds its pixels.
  complete,
  // Nothing changed; no pixels were read.
  idle,
  // The target shows nothing at the moment (a window that is unmapped or has no size).
  blank,
  // The grab could not be made this time (the window is being resized); the next one tries again.
  suspended,
};

struct ScreenFrame {
  FrameStatus status = FrameStatus::complete;
  // BGRA at the grab's output size; set for complete frames only. Shared and never changed, so a
  // frame can be written more than once without copying it.
  std::shared_ptr<const PixelBuffer> image{};
  // Host clock (the time base of every sample), when the pixels were read.
  std::chrono::nanoseconds hostTime{};
  // Grab slots since the previous frame that were never grabbed: the machine had no time for them,
  // or their consumer had fallen behind. Set by the grab stream.
  std::int64_t missedSlots = 0;
  // Of those, the slots skipped because the consumer had fallen behind.
  std::int64_t declinedSlots = 0;

  bool operator==(const ScreenFrame&) const = default;
};

}  // namespace vx
