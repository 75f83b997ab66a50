#pragma once
// The failures of asking the desktop portal for a screen cast.

#include <string>
#include <utility>

namespace vx {

class PortalError {
 public:
  enum class Kind {
    // No session bus could be reached.
    busUnavailable,
    // No desktop portal with a ScreenCast interface answers on the session bus.
    portalMissing,
    // The person declined in the portal's chooser.
    refused,
    // The portal failed the request; the detail is its text.
    failed,
    // The portal did not answer in time.
    timedOut,
  };

  static PortalError busUnavailable() { return PortalError(Kind::busUnavailable); }
  static PortalError portalMissing() { return PortalError(Kind::portalMissing); }
  static PortalError refused() { return PortalError(Kind::refused); }
  static PortalError failed(std::string detail) { return PortalError(Kind::failed, std::move(detail)); }
  static PortalError timedOut() { return PortalError(Kind::timedOut); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const PortalError&) const = default;

 private:
  explicit PortalError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
