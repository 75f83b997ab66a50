#pragma once
// Why a privacy scan ended without a result: the recording could not be read (its own error,
// passed on unchanged), the text recogniser could not start, or the scan was cancelled.

#include <optional>
#include <string>

#include "platform/vision/TextRecognizer.h"
#include "render/Export/ExportError.h"

namespace vx {

class RedactionScanError {
 public:
  enum class Kind { recording, recognizer, cancelled };

  static RedactionScanError recording(ExportError error) { return RedactionScanError(std::move(error)); }
  static RedactionScanError recognizer(TextRecognitionError error) { return RedactionScanError(error); }
  static RedactionScanError cancelled() { return RedactionScanError(); }

  Kind kind() const { return kind_; }
  // The recording's failure, for `recording`.
  const std::optional<ExportError>& recordingError() const { return recording_; }
  std::string message() const;
  bool operator==(const RedactionScanError&) const = default;

 private:
  RedactionScanError() : kind_(Kind::cancelled) {}
  explicit RedactionScanError(ExportError error) : kind_(Kind::recording), recording_(std::move(error)) {}
  explicit RedactionScanError(TextRecognitionError error) : kind_(Kind::recognizer), recognizer_(error) {}

  Kind kind_;
  std::optional<ExportError> recording_;
  std::optional<TextRecognitionError> recognizer_;
};

}  // namespace vx
