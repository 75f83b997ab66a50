#pragma once
// The privacy scan's motion estimate: how far the picture around a text's box moved between two
// frames (a page scrolled, a window dragged), measured on the pixels themselves, so that the scan
// knows where a text went between two recognitions even when it was not read again or has just
// left the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Util/NormalizedRect.h"
#include "platform/media/PixelBuffer.h"

namespace vx::RedactionScanner {

struct PictureShift {
  double dx = 0;  // fractions of the frame's width and height
  double dy = 0;
  bool isNone() const { return dx == 0 && dy == 0; }
  bool operator==(const PictureShift&) const = default;
};

namespace Motion {

// Luma (0…255) of a picture, one value a pixel; made once a frame for all the boxes on it.
class LumaPlane {
 public:
  explicit LumaPlane(const PixelBuffer& picture);
  int at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::int16_t> values_;
};

// The neighbourhood compared around a box: this many box heights above and below it, and as many
// to each side.
inline constexpr double kReach = 3.0;
// The farthest move looked for, a fraction of the frame's height (up and down) and width (across).
inline constexpr double kFarthestDown = 0.3;
inline constexpr double kFarthestAcross = 0.1;
// A move is told only when it matches the later frame at most this share as badly as standing
// still does.
inline constexpr double kClearlyBetter = 0.6;
// A neighbourhood whose pixels differ by at most this much on average (luma, 0…255) stood still.
inline constexpr double kStillDifference = 2.0;
// A text whose own pixels differ from the earlier frame's at most this share as much as they do
// a few pixels off stood still: what moved was beside it.
inline constexpr double kOwnStillShare = 0.3;

// Whether the text in `box` stood as it was from `before` to `after`: its own pixels changed by
// the encoder's noise at most, matching where they were far better than a few pixels off. A text
// that left, changed or moved does not.
bool ownPixelsStill(const LumaPlane& before, const LumaPlane& after, const NormalizedRect& box);

// How the picture around `box` moved from `before` to `after` (frames of one size): none when
// the move cannot be told (the neighbourhood changed beyond any shift of it), a zero shift when the
// box itself or all of its neighbourhood stood still, or when the box's own pixels show that what
// moved was beside it. Moves are whole pixels, up and down or
// across, with two pixels of play the other way.
std::optional<PictureShift> shiftAround(const LumaPlane& before, const LumaPlane& after,
                                        const NormalizedRect& box);

// How the picture beside `box` moved from `before` to `after`, measured on the neighbourhood above
// it (or below it) alone: where the text comes into view past an edge, the page it lies on shows on
// one side of it, and what stands past the edge does not move with it. None when the move cannot be
// told, a zero shift when that side stood still.
std::optional<PictureShift> shiftBeside(const LumaPlane& before, const LumaPlane& after,
                                        const NormalizedRect& box, bool above);

}  // namespace Motion
}  // namespace vx::RedactionScanner
