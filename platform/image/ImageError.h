#pragma once
// The failures of reading or writing a picture file, each a short sentence.

#include <string>
#include <utility>

namespace vx {

class ImageError {
 public:
  enum class Kind {
    // The file is missing or cannot be read.
    unreadable,
    // Not PNG, JPEG, WebP or HEIF.
    unsupportedFormat,
    // Larger than the caller allows; refused before any pixel memory is taken.
    tooLarge,
    // The codec found the data broken; the detail is its reason.
    corrupt,
    // The encoder or the file it writes failed; the detail is the reason.
    unwritable,
  };

  explicit ImageError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const ImageError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
