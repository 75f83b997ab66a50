#pragma once
// The failures of talking to the desktop's display server.

#include <string>
#include <utility>

namespace vx {

class DesktopError {
 public:
  enum class Kind {
    // The display could not be opened; the detail is its name, empty when DISPLAY is not set.
    connectionFailed,
    // The server closed the connection or broke the protocol.
    connectionLost,
    // The server lacks an extension the call needs; the detail names it ("RandR 1.5").
    extensionMissing,
    // A call of the operating system failed (no descriptor left for a connection or a thread's
    // wake-up); the detail is its error text.
    systemCallFailed,
    // A request named a window the server no longer has.
    windowGone,
  };

  static DesktopError connectionFailed(std::string displayName) {
    return DesktopError(Kind::connectionFailed, std::move(displayName));
  }
  static DesktopError connectionLost() { return DesktopError(Kind::connectionLost); }
  static DesktopError extensionMissing(std::string extension) {
    return DesktopError(Kind::extensionMissing, std::move(extension));
  }
  static DesktopError systemCallFailed(std::string detail) {
    return DesktopError(Kind::systemCallFailed, std::move(detail));
  }

  static DesktopError windowGone() { return DesktopError(Kind::windowGone); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const DesktopError&) const = default;

 private:
  explicit DesktopError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
