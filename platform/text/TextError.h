#pragma once
// Why a picture could not be drawn or a text not measured.

#include <string>
#include <utility>

namespace vx {

class TextError {
 public:
  enum class Kind {
    // The part of Vexmara that sets text did not load; the detail is the loader's sentence.
    partMissing,
    // The bitmap could not be made (out of memory).
    noBitmap,
  };

  explicit TextError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  std::string message() const;

  bool operator==(const TextError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
