#pragma once
// Reads rectangles of a drawable into memory shared with the X server (MIT-SHM), so the pixels are
// not copied through the socket; plain GetImage where the server cannot share memory with us.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "platform/display/GrabError.h"

namespace vx {

// How a read failed: the drawable is gone, it cannot be read just now, or the connection broke.
enum class ImageReadFailure { drawableGone, notReadable, connectionLost, outOfMemory };

class XcbSharedImage {
 public:
  explicit XcbSharedImage(xcb_connection_t* connection);
  ~XcbSharedImage();
  XcbSharedImage(const XcbSharedImage&) = delete;
  XcbSharedImage& operator=(const XcbSharedImage&) = delete;

  // Reads `width` × `height` pixels at (x, y) of a drawable of depth 24 or 32 as 32-bit BGRX rows
  // of width × 4 bytes; the span stays valid until the next read.
  std::expected<std::span<const std::uint8_t>, ImageReadFailure> read(xcb_drawable_t drawable, std::int16_t x,
                                                                      std::int16_t y, std::uint16_t width,
                                                                      std::uint16_t height);

 private:
  bool reserve(std::size_t bytes);
  void release();

  xcb_connection_t* connection_;
  bool shared_ = false;
  // The attached segment.
  std::uint32_t segment_ = 0;
  std::uint8_t* memory_ = nullptr;
  std::size_t capacity_ = 0;
  // The reply of the last plain read, which holds its pixels.
  void* reply_ = nullptr;
};

GrabError grabError(ImageReadFailure failure);

}  // namespace vx
