#pragma once
// The pointer as the portal's stream describes it, in desktop pixels: written by the stream's
// thread from the cursor metadata, read by the desktop's pointer queries. Without metadata (the
// pointer drawn into the pictures, or no stream yet) there is no position.

#include <memory>
#include <mutex>
#include <optional>

#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"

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

 private:
  mutable std::mutex mutex_;
  std::optional<PointF> location_;
};

}  // namespace vx
