#pragma once
// Why the source listing failed: no screen-recording access, or the desktop's own failure, passed
// on as it came.

#include <string>
#include <utility>
#include <variant>

#include "capture/CaptureError.h"
#include "platform/display/DesktopError.h"

namespace vx {

class SourceListingError {
 public:
  SourceListingError(CaptureError error) : cause_(std::move(error)) {}
  SourceListingError(DesktopError error) : cause_(std::move(error)) {}

  const std::variant<CaptureError, DesktopError>& cause() const { return cause_; }
  std::string message() const {
    return std::visit([](const auto& error) { return error.message(); }, cause_);
  }

  bool operator==(const SourceListingError&) const = default;

 private:
  std::variant<CaptureError, DesktopError> cause_;
};

}  // namespace vx
