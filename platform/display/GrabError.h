#pragma once
// The failures of grabbing the screen.

#include <string>
#include <utility>

namespace vx {

class GrabError {
 public:
  enum class Kind {
    // The display could not be opened; the detail is its name.
    connectionFailed,
    // The server closed the connection or broke the protocol.
    connectionLost,
    // The server lacks an extension the grab needs; the detail names it ("MIT-SHM").
    extensionMissing,
    // The window or display area being grabbed no longer exists.
    targetGone,
    // Memory for the pictures could not be had; the detail is the system's error text.
    outOfMemory,
    // The desktop portal or its PipeWire stream gave no pictures; the detail is their sentence.
    screenCastFailed,
    // The person declined in the desktop's sharing dialog: their choice, not a fault; the detail is
    // the portal's sentence.
    screenCastRefused,
    // The desktop ended the screen cast from its own controls (GNOME's screen-sharing indicator):
    // the person's Stop, not a lost display.
    sharingEnded,
  };

  static GrabError connectionFailed(std::string displayName) {
    return GrabError(Kind::connectionFailed, std::move(displayName));
  }
  static GrabError connectionLost() { return GrabError(Kind::connectionLost); }
  static GrabError extensionMissing(std::string extension) {
    return GrabError(Kind::extensionMissing, std::move(extension));
  }
  static GrabError targetGone() { return GrabError(Kind::targetGone); }
  static GrabError outOfMemory(std::string detail) { return GrabError(Kind::outOfMemory, std::move(detail)); }
  static GrabError screenCastFailed(std::string message) {
    return GrabError(Kind::screenCastFailed, std::move(message));
  }
  static GrabError screenCastRefused(std::string message) {
    return GrabError(Kind::screenCastRefused, std::move(message));
  }
  static GrabError sharingEnded() { return GrabError(Kind::sharingEnded); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const GrabError&) const = default;

 private:
  explicit GrabError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
