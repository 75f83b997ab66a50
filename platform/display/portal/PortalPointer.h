#pragma once
// The pointer as the portal's stream describes it, in desktop pixels: written by the stream's
// thread from the cursor metadata, read by the desktop's pointer queries. Without metadata (the
// pointer drawn into the pictures, or no stream yet) there is no position.

#include <memory>
#include <mutex>
#include <optional>

#include "core/Util/RectF.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/media/StreamPicture.h"

namespace vx {

class PortalPointer {
 public:
  std::optional<PointF> location() const {
    std::lock_guard lock(mutex_);
    return location_;
  }
  void setLocation(std::optional<PointF> location) {
    std::lock_guard lock(mutex_);
    location_ = location;
  }
  // Whether the stream opened last draws the pointer into its pictures (the portal offered no
  // cursor metadata): then there is no position at all while it records.
  bool isDrawnIntoPictures() const {
    std::lock_guard lock(mutex_);
    return drawnIntoPictures_;
  }
  void setDrawnIntoPictures(bool drawn) {
    std::lock_guard lock(mutex_);
    drawnIntoPictures_ = drawn;
  }
  // Whether the portal offered the pointer beside the pictures but never sent it, so that the
  // stream was opened again with the pointer drawn into them.
  bool isMetadataMissing() const {
    std::lock_guard lock(mutex_);
    return metadataMissing_;
  }
  void setMetadataMissing(bool missing) {
    std::lock_guard lock(mutex_);
    metadataMissing_ = missing;
  }
  // From one buffer's metadata of `stream`, whose picture is `pictureWidth` pixels wide (0: as wide
  // as the stream's logical size, or unknown).
  void noteCursor(const StreamCursor& cursor, const ScreenCastStreamInfo& stream, int pictureWidth = 0) {
    if (!cursor.visible) {
      setLocation(std::nullopt);
      return;
    }
    // Positions are in the stream's picture pixels; the desktop's are logical ones.
    const double scale = pictureWidth > 0 && stream.width > 0 ? double(stream.width) / pictureWidth : 1.0;
    setLocation(PointF{stream.x + cursor.x * scale, stream.y + cursor.y * scale});
  }

 private:
  mutable std::mutex mutex_;
  std::optional<PointF> location_;
  bool drawnIntoPictures_ = false;
  bool metadataMissing_ = false;
};

}  // namespace vx
