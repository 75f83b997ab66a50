#include "platform/display/x11/XcbSharedImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

ImageReadFailure failureOf(xcb_connection_t* connection, const xcb_generic_error_t* error) {
  if (xcb_connection_has_error(connection) != 0) return ImageReadFailure::connectionLost;
  if (error && (error->error_code == XCB_DRAWABLE || error->error_code == XCB_WINDOW ||
                error->error_code == XCB_PIXMAP))
    return ImageReadFailure::drawableGone;
  return ImageReadFailure::notReadable;
}

}  // namespace

GrabError grabError(ImageReadFailure failure) {
  switch (failure) {
    case ImageReadFailure::drawableGone:
      return GrabError::targetGone();
    case ImageReadFailure::connectionLost:
      return GrabError::connectionLost();
    case ImageReadFailure::notReadable:
      return GrabError::targetGone();
    case ImageReadFailure::outOfMemory:
      return GrabError::outOfMemory(std::strerror(ENOMEM));
  }
  return GrabError::connectionLost();
}

XcbSharedImage::XcbSharedImage(xcb_connection_t* connection) : connection_(connection) {
  XcbReply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
  shared_ = version != nullptr;
}

XcbSharedImage::~XcbSharedImage() {
  release();
  std::free(reply_);
}

bool XcbSharedImage::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return true;
  release();
  const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = ::shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    ::shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const std::uint32_t segment = xcb_generate_id(connection_);
  XcbReply<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 0)));
  // Marked for removal at once: it goes when the server and we have both let it go, even if we crash.
  ::shmctl(id, IPC_RMID, nullptr);
  if (error) {
    ::shmdt(memory);
    return false;
  }
  segment_ = segment;
  memory_ = static_cast<std::uint8_t*>(memory);
  capacity_ = bytes;
  return true;
}

void XcbSharedImage::release() {
  if (!memory_) return;
  xcb_shm_detach(connection_, segment_);
  xcb_flush(connection_);
  ::shmdt(memory_);
  memory_ = nullptr;
  capacity_ = 0;
}

std::expected<std::span<const std::uint8_t>, ImageReadFailure> XcbSharedImage::read(
    xcb_drawable_t drawable, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height) {
  const std::size_t bytes = std::size_t{width} * height * 4;
  if (bytes == 0) return std::span<const std::uint8_t>{};
  // A server on another machine cannot attach our memory; the plain request then does.
  if (shared_ && !reserve(bytes)) shared_ = false;
  if (shared_) {
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_,
                                xcb_shm_get_image(connection_, drawable, x, y, width, height, ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
                                &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (!reply) return std::unexpected(failureOf(connection_, error.get()));
    return std::span<const std::uint8_t>(memory_, bytes);
  }
  std::free(reply_);
  reply_ = nullptr;
  xcb_generic_error_t* rawError = nullptr;
  auto* reply = xcb_get_image_reply(
      connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u),
      &rawError);
  XcbReply<xcb_generic_error_t> error(rawError);
  if (!reply) return std::unexpected(failureOf(connection_, error.get()));
  reply_ = reply;
  if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) < bytes)
    return std::unexpected(ImageReadFailure::notReadable);
  return std::span<const std::uint8_t>(xcb_get_image_data(reply), bytes);
}

}  // namespace vx
