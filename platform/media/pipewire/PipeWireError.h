#pragma once
// The failures of a PipeWire screen-cast stream.

#include <string>
#include <utility>

namespace vx {

class PipeWireError {
 public:
  enum class Kind {
    // The PipeWire daemon (or the remote the portal handed us) could not be reached.
    connectionFailed,
    // The stream could not be made or linked to the producer; the detail is PipeWire's text.
    streamFailed,
    // No picture came within the time given: the producer sends nothing we can read.
    noPictures,
  };

  static PipeWireError connectionFailed() { return PipeWireError(Kind::connectionFailed); }
  static PipeWireError streamFailed(std::string detail) { return PipeWireError(Kind::streamFailed, std::move(detail)); }
  static PipeWireError noPictures() { return PipeWireError(Kind::noPictures); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const PipeWireError&) const = default;

 private:
  explicit PipeWireError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
