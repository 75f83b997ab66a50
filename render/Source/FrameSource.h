#pragma once
// What the preview frame loader reads a movie through: its exact pictures, asked for mostly in
// forward order, and quick pictures of nearby key frames while the user scrubs.

#include <expected>
#include <memory>
#include <optional>

#include "platform/media/DecodedPlanes.h"
#include "platform/media/PixelBuffer.h"
#include "render/Export/ExportError.h"

namespace vx {

// A picture and the source time of the frame it shows.
struct TimedPicture {
  std::shared_ptr<const PixelBuffer> picture;
  double time = 0;
};

// A picture as a movie source gives it: the decoder's planes where its reader offers them,
// otherwise the converted BGRA picture.
struct SourcePicture {
  std::shared_ptr<const DecodedPlanes> planes;
  std::shared_ptr<const PixelBuffer> picture;
  explicit operator bool() const { return planes || picture; }
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // The picture on screen at `seconds` of the movie; nullptr when none has been decoded for it.
  // Pictures are shared: holders never write into them.
  virtual std::expected<std::shared_ptr<const PixelBuffer>, ExportError> frame(double seconds) = 0;
  // Stops reading; the next frame() starts reading again.
  virtual void cancel() = 0;
  // The earliest time at which frame() gives the picture that follows the one it gave last: the
  // instant the movie's picture next changes. None at the end of the movie, before any picture,
  // and where the source cannot tell.
  virtual std::optional<double> nextPictureTime() const { return std::nullopt; }
  // A picture of a key frame near `seconds` (up to 1 s before or 0.5 s after it), with that frame's
  // own time; no picture when there is none. Blocks until it is decoded. It reads the movie apart
  // from frame(), so it may run on another thread at the same time as frame() and cancel(),
  // though never twice at once.
  virtual TimedPicture keyFramePicture(double seconds) = 0;
  // What keyFramePicture(seconds) would give, when a picture kept from before gives it; never reads
  // or waits, and may be asked from any thread at any time.
  virtual std::optional<TimedPicture> keptKeyFramePicture(double /*seconds*/) { return std::nullopt; }
  // Asks, without waiting, that the key-frame pictures of times near `seconds` be kept ahead of a
  // scrub that moves on to them. Any thread.
  virtual void keepKeyFramesNear(double /*seconds*/) {}
};

}  // namespace vx
