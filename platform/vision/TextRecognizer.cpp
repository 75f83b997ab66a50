#include "platform/vision/TextRecognizer.h"

#include <algorithm>

namespace vx {

std::string_view TextRecognitionError::message() const {
  switch (kind_) {
    case Kind::modelUnavailable:
      return "The text recognition model could not be loaded.";
    case Kind::recognitionFailed:
      return "The text in the picture could not be recognised.";
  }
  return {};
}

std::optional<RectF> RecognizedLine::boxOf(std::size_t location, std::size_t length) const {
  if (length == 0 || location > unitBoxes.size() || unitBoxes.size() - location < length) return std::nullopt;
  double left = unitBoxes[location].x, right = unitBoxes[location].maxX();
  double top = unitBoxes[location].y, bottom = unitBoxes[location].maxY();
  for (std::size_t i = location + 1; i < location + length; ++i) {
    left = std::min(left, unitBoxes[i].x);
    right = std::max(right, unitBoxes[i].maxX());
    top = std::min(top, unitBoxes[i].y);
    bottom = std::max(bottom, unitBoxes[i].maxY());
  }
  return RectF{left, top, right - left, bottom - top};
}

}  // namespace vx
