#pragma once
// The failures of reading a recording and writing an export, each with the sentence the user sees.

#include <string>
#include <utility>

namespace vx {

class ExportError {
 public:
  enum class Kind {
    // A recording's reader could not start; the detail says why.
    readerFailed,
    // The export could not be written; the detail says why.
    writerFailed,
    // The detail is the asset's name.
    missingAsset,
    noVideoTrack,
    cancelled,
    gifFailed,
  };

  static ExportError readerFailed(std::string message) {
    return ExportError(Kind::readerFailed, std::move(message));
  }
  static ExportError writerFailed(std::string message) {
    return ExportError(Kind::writerFailed, std::move(message));
  }
  static ExportError missingAsset(std::string name) {
    return ExportError(Kind::missingAsset, std::move(name));
  }
  static ExportError noVideoTrack() { return ExportError(Kind::noVideoTrack); }
  static ExportError cancelled() { return ExportError(Kind::cancelled); }
  static ExportError gifFailed() { return ExportError(Kind::gifFailed); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const ExportError&) const = default;

 private:
  explicit ExportError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
