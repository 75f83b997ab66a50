#pragma once
// Writes an animated GIF89a that loops for ever, one frame at a time. Each frame has a palette of
// its own, searched on the frame, or on the last key frame while the frames keep its colours;
// pixels that did not change since the previous frame are left transparent and outside the
// frame's rectangle, so a mostly still screen costs little to encode and to store.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/image/ImageError.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class GIFEncoder {
 public:
  struct Options {
    // Error diffusion of the palette mapping, 0 (none) to 1 (full).
    float dithering = 1.0f;
    // The palette search's effort, 1 (slowest, best) to 10 (fastest).
    int speed = 5;
    // Frames quantised at once, each on its own thread; 1 quantises each frame as it is added.
    // The file is the same whatever the count.
    int workers = 1;
    bool operator==(const Options&) const = default;
  };

  // Starts a GIF of width × height written to `fd`, which stays the caller's: the encoder writes
  // from the descriptor's offset on and never closes it.
  static std::expected<GIFEncoder, ImageError> start(int fd, int width, int height, Options options);
  static std::expected<GIFEncoder, ImageError> start(int fd, int width, int height);

  GIFEncoder(GIFEncoder&&) noexcept;
  GIFEncoder& operator=(GIFEncoder&&) noexcept;
  ~GIFEncoder();

  // A frame of the GIF's size (premultiplied BGRA, shown over black), shown for `delay`
  // centiseconds. A frame is written once the next one arrives or the GIF is finished, so its
  // delay can still be lengthened until then. With several workers, a frame that fails to be
  // quantised or written is reported by a later call (at the latest by `finish`), and the
  // encoder takes no frames after a failure.
  std::expected<void, ImageError> addFrame(const PixelBuffer& frame, int delay);
  // Shows the last frame added for `centiseconds` longer; nothing when no frame has been added.
  void extendLastFrame(int centiseconds);
  int framesAdded() const;

  // Writes the last frame and the trailer. The encoder takes no frames afterwards.
  std::expected<void, ImageError> finish();

  // Makes a finished file's header declare version 89a: a file starting "GIF87a" gets the one byte
  // that differs rewritten; any other file is left as it is.
  static std::expected<void, std::error_code> stampGIF89a(const std::filesystem::path& file);

  // The largest delay a frame can carry, in centiseconds.
  static constexpr int kMaxDelay = 65535;

 private:
  struct State;
  explicit GIFEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vx
