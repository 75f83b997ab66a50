#pragma once
// What a screen-cast stream delivers: its pictures as they change and the pointer as the producer
// describes it beside them (where it is, and its picture when the shape changes).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/media/PixelBuffer.h"

namespace vx {

struct StreamPicture {
  // BGRA with opaque alpha, the producer's crop already applied. Shared and never changed.
  std::shared_ptr<const PixelBuffer> image{};
  // Host clock, when the picture arrived.
  std::chrono::nanoseconds hostTime{};
  // Counts the pictures that showed a change, from 1.
  std::uint64_t sequence = 0;
  // When the producer made the newest of its frames that showed this picture (a later frame that
  // changed nothing shows it too), and the frame before that one: host clock, from the producer's
  // own stamp where it gives one, else from the frame's arrival. A frame made just after the
  // screen changed may have been begun before the producer knew of the change; the frame after it
  // was not.
  std::chrono::nanoseconds madeAt{};
  std::optional<std::chrono::nanoseconds> madeAfter{};

  bool operator==(const StreamPicture&) const = default;
};

struct StreamCursor {
  // Whether the pointer is over the stream's picture at all.
  bool visible = false;
  // The pointer's hot spot, in pixels of the stream's (uncropped) picture.
  int x = 0;
  int y = 0;
  // Where the hot spot lies in `bitmap`.
  int hotspotX = 0;
  int hotspotY = 0;
  // The pointer's picture in BGRA (straight alpha); absent until the producer has sent one.
  std::shared_ptr<const PixelBuffer> bitmap{};
  // Counts the pictures sent, so that a change of shape shows without comparing pixels.
  std::uint64_t shape = 0;

  bool operator==(const StreamCursor&) const = default;
};

}  // namespace vx
